#pragma once

#include "engine/Component.h"
#include "engine/Vec.h"
#include "engine/view/Rgba.h"

// A world rectangle the camera's view must stay inside: from the carrying object's position
// (bottom-left) to `pointa` (top-right). `pointa` is kept for the game code (ARCHITECTURE.md, names
// kept).
class CameraBounds : public engine::Component {
public:
    engine::Vec3 pointa{0, 0, 0};
    // For editing tools only.
    engine::Rgba guiColour{0, 0, 0, 0};
};
