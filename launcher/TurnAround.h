#pragma once

#include <optional>

#include "engine/Component.h"
#include "engine/Vec.h"
#include "engine/view/TweenEngine.h"

// Keeps its object turning without end: each second the local rotation moves on by the same
// change, towards `speed` from where it stood when first enabled.
class TurnAround : public engine::Component {
public:
    explicit TurnAround(engine::Vec3 turnSpeed = {0, 0, -90}) : speed(turnSpeed) {}

protected:
    void onEnable() override;

private:
    engine::Vec3 speed;
    // Made once per component, on the first enable; never paused or stopped.
    std::optional<engine::Tween> tw;
};
