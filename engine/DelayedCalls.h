#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/FrameClock.h"
#include "engine/Ref.h"

namespace engine {

class Component;

// Named calls of components' methods after a delay of scaled game time. A call whose component is
// gone by then is dropped; one that throws is logged.
class DelayedCalls {
public:
    explicit DelayedCalls(const FrameClock& clock);

    void add(Component& owner, const std::string& name, float seconds,
             std::function<void()> method);
    void cancel(const Component& owner, const std::string& name);
    bool pending(const Component& owner, const std::string& name) const;

    // True when a call's time has come.
    bool anyDue() const;
    // Runs the calls that are due.
    void runDue();
    void clear();

private:
    struct Call {
        Ref<Component> owner;
        std::string name;
        double at = 0;
        std::function<void()> method;
    };

    const FrameClock& clock_;
    std::vector<Call> calls_;
};

}  // namespace engine
