#pragma once

#include <string_view>

#include "engine/Vec.h"

namespace engine {

// Pointer and axis state as the platform reports it for the current frame. A backend (or a test)
// writes it before the frame's hooks run; game logic only reads it.
class Input {
public:
    // Pointer buttons by number: 0 primary, 1 secondary, 2 middle, 3 a further button.
    static constexpr int buttonCount = 4;

    // Pointer position in pixels from the screen's bottom-left corner; z is always 0.
    static Vec3 pointerPosition();
    static void setPointerPosition(Vec2 pixels);

    // Throws ArgumentError for a button number outside 0..3.
    static bool buttonHeld(int button);
    static void setButtonHeld(int button, bool held);

    // Filtered value of a named axis. The names "Horizontal", "Vertical", "Mouse X", "Mouse Y"
    // and "Mouse ScrollWheel" always exist; asking for any other name that was never set is an
    // ArgumentError, as a misspelt axis should be loud.
    static float axis(std::string_view name);
    static void setAxis(std::string_view name, float value);

    // Pointer at the origin, no button held, every axis 0.
    static void reset();
};

}  // namespace engine
