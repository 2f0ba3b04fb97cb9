/*
 * Keeps one process-wide record of pointer, buttons and axes, which the static methods read and
 * write through state(). Button numbers are checked on reads and writes alike, while axes are
 * checked on reads only, since writing an unknown name creates it.
 */
#include "engine/view/Input.h"

#include <array>
#include <map>
#include <string>

#include "engine/base/Errors.h"

namespace engine {
namespace {
struct State {
    Vec2 pointer;
    std::array<bool, Input::buttonCount> buttons{};
    // The transparent comparator lets axis() search by string_view without building a string.
    std::map<std::string, float, std::less<>> axes;
    State() { clearAxes(); }
    void clearAxes() {
        axes.clear();
        for (const char* name :
             {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"}) {
            axes.emplace(name, 0.0f);
        }
    }
};
State& state() {
    static State s;
    return s;
}
// Must run before the cast to size_t, which would turn -1 into a huge index.
void checkButton(int button) {
    if (button < 0 || button >= Input::buttonCount) {
        throw ArgumentError("invalid pointer button " + std::to_string(button));
    }
}
}  // namespace

Vec3 Input::pointerPosition() {
    return {state().pointer.x, state().pointer.y, 0};
}

void Input::setPointerPosition(Vec2 pixels) {
    state().pointer = pixels;
}

bool Input::buttonHeld(int button) {
    checkButton(button);
    return state().buttons[static_cast<std::size_t>(button)];
}

void Input::setButtonHeld(int button, bool held) {
    checkButton(button);
    state().buttons[static_cast<std::size_t>(button)] = held;
}

float Input::axis(std::string_view name) {
    const auto it = state().axes.find(name);
    if (it == state().axes.end()) {
        throw ArgumentError("input axis \"" + std::string(name) + "\" is not set up");
    }
    return it->second;
}

void Input::setAxis(std::string_view name, float value) {
    state().axes.insert_or_assign(std::string(name), value);
}

void Input::reset() {
    state().pointer = {};
    state().buttons.fill(false);
    // Also forgets axes that setAxis added, so reading one throws again until it is next set.
    state().clearAxes();
}

}  // namespace engine
