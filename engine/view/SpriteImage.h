#pragma once

#include <memory>

#include "engine/Object.h"
#include "engine/Vec.h"
#include "engine/view/Texture.h"

namespace engine {

struct PixelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// A drawable region of a texture, placed by its pivot.
class SpriteImage : public Object {
public:
    enum class MeshType { FullRect, Tight };

    // `rect` in pixels of the texture; `pivot` relative to the rect, (0.5, 0.5) its centre.
    static std::shared_ptr<SpriteImage> create(std::shared_ptr<Texture> texture, PixelRect rect,
                                               Vec2 pivot, float pixelsPerUnit = 100,
                                               unsigned extrude = 0,
                                               MeshType meshType = MeshType::Tight);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const PixelRect& rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    unsigned extrude() const { return extrude_; }
    MeshType meshType() const { return meshType_; }

    // Size in world units, and the pivot in pixels from the rect's bottom-left corner.
    Vec2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    Vec2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }

private:
    SpriteImage() = default;
    std::shared_ptr<Texture> texture_;
    PixelRect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_ = 100;
    unsigned extrude_ = 0;
    MeshType meshType_ = MeshType::Tight;
};

}  // namespace engine
