/*
 * Keeps one list of named calls, each stamped with the game time it falls due. Owner address and
 * name together identify a call, so equal names on different components stay apart. A pass of
 * runDue first sweeps out due calls and those of dead owners, then runs what was due.
 */
#include "engine/DelayedCalls.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/GameCode.h"

namespace engine {

DelayedCalls::DelayedCalls(const FrameClock& clock) : clock_(clock) {}

void DelayedCalls::add(Component& owner, const std::string& name, float seconds,
                       std::function<void()> method) {
    // Added at time 10 with 2.5 seconds, the call is due once the scaled clock reaches 12.5.
    calls_.push_back({Ref<Component>(&owner), name, clock_.time() + seconds, std::move(method)});
}

void DelayedCalls::cancel(const Component& owner, const std::string& name) {
    std::erase_if(calls_, [&](const Call& call) {
        return call.owner.address() == &owner && call.name == name;
    });
}

bool DelayedCalls::pending(const Component& owner, const std::string& name) const {
    for (const auto& call : calls_) {
        if (call.owner.address() == &owner && call.name == name && call.owner) {
            return true;
        }
    }
    return false;
}

bool DelayedCalls::anyDue() const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& call) { return call.owner && clock_.time() >= call.at; });
}

void DelayedCalls::runDue() {
    // The due calls leave the list before any runs, so a call may add or cancel others.
    std::vector<Call> due;
    std::erase_if(calls_, [&](Call& call) {
        if (!call.owner) {
            return true;
        }
        if (clock_.time() >= call.at) {
            due.push_back(std::move(call));
            return true;
        }
        return false;
    });
    for (auto& call : due) {
        // Checked again because an earlier call in this batch may have destroyed this owner.
        if (!call.owner) {
            continue;
        }
        runGameCode([&] { return "delayed call " + call.name; }, call.method);
    }
}

void DelayedCalls::clear() {
    calls_.clear();
}

}  // namespace engine
