#pragma once

namespace engine {

// A colour of red, green, blue and alpha, each 0 to 1.
struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    friend bool operator==(Rgba, Rgba) = default;
};

}  // namespace engine
