#pragma once

#include <map>
#include <string>

#include "engine/view/Rgba.h"

namespace engine {

// What a renderer draws with: the name of its shader, its main colour and named colour
// properties. Headless, so nothing is compiled; the state is kept for tests and tools.
struct Material {
    std::string shaderName;
    Rgba colour{1, 1, 1, 1};
    std::map<std::string, Rgba> colours;

    void setColour(const std::string& property, Rgba value) { colours[property] = value; }
};

}  // namespace engine
