#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Vec.h"
#include "engine/view/Material.h"

namespace engine {

// A polyline in world space. Headless: it keeps the points and style a renderer would draw.
class LineRenderer : public Component {
public:
    std::size_t positionCount() const { return points_.size(); }
    // Grows with points at the origin or drops points from the end.
    void setPositionCount(std::size_t count) { points_.resize(count); }
    // Throws OutOfRangeError for an index at or beyond the point count.
    void setPosition(std::size_t index, Vec3 point);
    Vec3 position(std::size_t index) const;
    const std::vector<Vec3>& positions() const { return points_; }

    float startWidth = 1;
    float endWidth = 1;
    std::string sortingLayerName = "Default";
    Material material;

private:
    std::vector<Vec3> points_;
};

}  // namespace engine
