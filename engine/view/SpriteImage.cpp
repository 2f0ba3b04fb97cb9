/*
 * Builds sprites only from arguments that pass every check, so a sprite that exists had a live
 * texture and a positive scale at creation. The sprite shares ownership of its texture, which can
 * still be released later.
 */
#include "engine/view/SpriteImage.h"

#include "engine/base/Errors.h"

namespace engine {

std::shared_ptr<SpriteImage> SpriteImage::create(std::shared_ptr<Texture> texture, PixelRect rect,
                                                 Vec2 pivot, float pixelsPerUnit, unsigned extrude,
                                                 MeshType meshType) {
    if (!texture || texture->destroyed()) {
        throw MissingObjectError("SpriteImage: no texture");
    }
    // Written as a negation so NaN is refused too; size() divides by this value.
    if (!(pixelsPerUnit > 0)) {
        throw ArgumentError("SpriteImage: pixels per unit must be positive");
    }
    // Touching the far edge is allowed: x 64 with width 64 fits a texture 128 wide. An empty
    // rectangle passes as well.
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 ||
        rect.x + rect.width > static_cast<float>(texture->width()) ||
        rect.y + rect.height > static_cast<float>(texture->height())) {
        throw ArgumentError("SpriteImage: the rectangle lies outside the texture");
    }
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<SpriteImage> sprite(new SpriteImage());
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    sprite->pivot_ = pivot;
    sprite->pixelsPerUnit_ = pixelsPerUnit;
    sprite->extrude_ = extrude;
    sprite->meshType_ = meshType;
    return sprite;
}

}  // namespace engine
