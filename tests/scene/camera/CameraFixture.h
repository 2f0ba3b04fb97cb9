#pragma once

#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/view/Input.h"
#include "engine/view/OrthoCamera.h"
#include "engine/view/Screen.h"
#include "scene/Vistrel.h"
#include "tests/support/TestEnv.h"

namespace cameratest {

// A 1000 x 500 screen (aspect 2, so the view is 4 x size wide and 2 x size high), the pointer
// resting at its centre, and a main camera at (0, 0, -10) of size 8 carrying a Vistrel whose
// double-click steps and bounds clamp are off, so each test turns on only what it examines.
class CameraFixture : public ::testing::Test {
protected:
    static constexpr int screenWidth = 1000;
    static constexpr int screenHeight = 500;

    CameraFixture() {
        engine::Input::reset();
        engine::Screen::setSize(screenWidth, screenHeight);
        engine::Input::setPointerPosition({screenWidth / 2.0f, screenHeight / 2.0f});
        Vistrel::moveToTargetDuration = 0;
        Vistrel::moveToTargetPosition = {};
        cameraObject = player->scenes().createObject("Main Camera");
        cameraObject->position = {0, 0, -10};
        ortho = cameraObject->addComponent<engine::OrthoCamera>();
        ortho->orthographicSize = 8;
        camera = cameraObject->addComponent<Vistrel>();
        camera->DCTranslate = false;
        camera->DCZoom = false;
        camera->clampCamera = false;
    }
    ~CameraFixture() override {
        engine::Input::reset();
        engine::Screen::setSize(1280, 720);
        Vistrel::moveToTargetDuration = 0;
        Vistrel::moveToTargetPosition = {};
    }

    engine::Vec3 position() const { return cameraObject->position; }
    float size() const { return ortho->orthographicSize; }
    void frame(float dt = 1.0f / 60) { player->step(dt); }

    quilltest::TestPlayer player;
    engine::Ref<engine::SceneObject> cameraObject;
    engine::Ref<engine::OrthoCamera> ortho;
    engine::Ref<Vistrel> camera;
};

inline void expectVec(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace cameratest
