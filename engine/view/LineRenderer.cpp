/*
 * Guards access to the line's points by index; setPosition never grows the line, so
 * setPositionCount has to make room first.
 */
#include "engine/view/LineRenderer.h"

#include <string>

#include "engine/base/Errors.h"

namespace engine {

void LineRenderer::setPosition(std::size_t index, Vec3 point) {
    // The vector's own indexing is unchecked. An empty line rejects every index, 0 included.
    if (index >= points_.size()) {
        throw OutOfRangeError("line point " + std::to_string(index) + " is beyond the " +
                              std::to_string(points_.size()) + " points of the line");
    }
    points_[index] = point;
}

Vec3 LineRenderer::position(std::size_t index) const {
    if (index >= points_.size()) {
        throw OutOfRangeError("line point " + std::to_string(index) + " is beyond the " +
                              std::to_string(points_.size()) + " points of the line");
    }
    return points_[index];
}

}  // namespace engine
