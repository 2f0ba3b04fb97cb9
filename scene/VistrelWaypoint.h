#pragma once

#include "engine/Vec.h"

// One waypoint of a dolly rail and the start of its segment: a cubic curve from `position` to
// `endPosition` with the inner control points offset by the two tangents.
class VistrelWaypoint {
public:
    engine::Vec3 position{0, 0, 0};
    engine::Vec3 tanOne{0.3333f, 0, 0};
    engine::Vec3 tanTwo{-0.3333f, 0, 0};
    engine::Vec3 endPosition{0, 0, 0};
    float timeToNextWaypoint = 1;
    float arclength = 0;

    VistrelWaypoint() = default;

    engine::Vec3 getPreSpawn() const { return position + engine::Vec3{-1, 0, 0}; }
    engine::Vec3 getPostSpawn() const { return position + engine::Vec3{1, 0, 0}; }
    float getArcLength() const { return arclength; }
};
