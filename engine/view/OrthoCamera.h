#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Vec.h"

namespace engine {

// An orthographic 2D camera. It sits at its object's world position and looks along +z, unrotated;
// its view is `orthographicSize` world units from the centre to the top edge and spans the whole
// screen, so the half width is the size times the screen's aspect.
class OrthoCamera : public Component {
public:
    float orthographicSize = 5;
    // Preferred by `main` over untagged cameras.
    bool taggedMain = false;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // A screen point in pixels from the bottom-left, with z the depth in front of the camera, to
    // the world point there.
    Vec3 screenToWorld(Vec3 screen) const;
    // A world point to viewport coordinates: 0 at the left and bottom edges, 1 at the right and
    // top; z is the depth in front of the camera. A camera of size 0 gives non-finite values.
    Vec3 worldToViewport(Vec3 world) const;
    // A world point to pixels from the bottom-left; z as for the viewport.
    Vec3 worldToScreen(Vec3 world) const;

    // The scene's main camera: the first enabled camera tagged main on an active object, else
    // the first enabled camera on an active object; empty when there is none.
    static Ref<OrthoCamera> main();
};

}  // namespace engine
