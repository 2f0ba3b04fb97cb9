#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Vec.h"
#include "engine/view/Rgba.h"

class Vistrel;

// A world rectangle, from its object's position (bottom-left) to `endPoint` (top-right), that
// takes over the camera while the camera's subject is strictly inside it.
class VistrelSnapBox : public engine::Component {
public:
    enum class Mode : int {
        NONE = 0,
        EXPANDX = 1,
        EXPANDY = 2,
        CONTRACTX = 3,
        CONTRACTY = 4,
        BOTHX = 5,
        BOTHY = 6
    };

    int priority = 0;

private:
    engine::Ref<Vistrel> maincam;

public:
    engine::Vec3 endPoint{0, 0, 0};
    Mode expandMode = Mode::NONE;
    // For editing tools only; the box draws nothing.
    engine::Rgba guiColour{0.7f, 0.7f, 0.7f, 0.2f};
    std::string sbName = "snapbox1";

private:
    engine::Ref<engine::SceneObject> followTarget;

public:
    float zoomSpeed = 0.1f;

    engine::Vec3 getCenter() const;
    engine::Vec3 getExpandXLowerBound() const;
    engine::Vec3 getExpandXUpperBound() const;
    engine::Vec3 getExpandYLowerBound() const;
    engine::Vec3 getExpandYUpperBound() const;

    // Read-only views of the private state, for tools and tests.
    engine::Ref<Vistrel> getMaincam() const { return maincam; }
    engine::Ref<engine::SceneObject> getFollowTarget() const { return followTarget; }

protected:
    void start() override;
    void update() override;
};
