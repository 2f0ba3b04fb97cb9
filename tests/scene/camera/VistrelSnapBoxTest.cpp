/*
 * Checks VistrelSnapBox, which draws the camera towards its centre while a subject is inside it
 * and can step the view size to suit the box. The boxes compete by priority for the camera's
 * snapTarget; the camera then goes half way to the winner's centre instead of following, and
 * forgets the target so that the choice is made anew in the next frame. The subject is the
 * followTarget that the box copied from the camera, or the camera itself when there is none.
 */
#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/view/Input.h"
#include "scene/Vistrel.h"
#include "scene/VistrelSnapBox.h"
#include "tests/scene/camera/CameraFixture.h"
#include "tests/support/CaseName.h"

namespace {

using cameratest::CameraFixture;
using cameratest::expectVec;
using engine::Input;
using engine::Vec3;
using Mode = VistrelSnapBox::Mode;

class VistrelSnapBoxTest : public CameraFixture {
protected:
    // from and to are opposite corners in world space, so the centre is their midpoint.
    engine::Ref<VistrelSnapBox> box(Vec3 from, Vec3 to, int priority = 0, Mode mode = Mode::NONE) {
        auto object = player->scenes().createObject("box");
        object->position = from;
        auto b = object->addComponent<VistrelSnapBox>();
        b->endPoint = to;
        b->priority = priority;
        b->expandMode = mode;
        return b;
    }
    void place(float x, float y) { cameraObject->position = {x, y, -10}; }
};

// z is dropped: corners at depths 7 and 3 still give points at 0.
TEST_F(VistrelSnapBoxTest, CentreAndEdgeMiddles) {
    auto b = box({2, 4, 7}, {10, 8, 3});
    expectVec(b->getCenter(), {6, 6, 0});
    expectVec(b->getExpandXLowerBound(), {2, 6, 0});
    expectVec(b->getExpandXUpperBound(), {10, 6, 0});
    expectVec(b->getExpandYLowerBound(), {6, 4, 0});
    expectVec(b->getExpandYUpperBound(), {6, 8, 0});
}

struct SubjectCase {
    const char* name;
    Vec3 subject;
    bool snaps;
};

class VistrelSnapSubjectTest : public VistrelSnapBoxTest,
                               public ::testing::WithParamInterface<SubjectCase> {};

// Following and snapping both cover half the distance from the origin. For Inside, following would
// end at (0.5, 0.5) while the snap ends at (2.5, 2.5). The offset keeps the follow at depth -10,
// so only x and y tell the outcomes apart.
TEST_P(VistrelSnapSubjectTest, SnapsOnlyWhileTheSubjectIsStrictlyInside) {
    const SubjectCase& c = GetParam();
    auto target = player->scenes().createObject("target");
    target->position = c.subject;
    camera->followTarget = target;
    camera->offset = {0, 0, -10};
    box({0, 0, 0}, {10, 10, 0});
    frame();
    // A snap draws the camera half way to the box centre (5, 5) instead of following.
    const Vec3 expected =
        c.snaps ? Vec3{2.5f, 2.5f, -10} : Vec3{c.subject.x / 2, c.subject.y / 2, -10};
    expectVec(position(), expected);
    EXPECT_FALSE(camera->snapTarget) << "forgotten after the snap step";
}

INSTANTIATE_TEST_SUITE_P(Cases, VistrelSnapSubjectTest,
                         ::testing::Values(SubjectCase{"Inside", {1, 1, 0}, true},
                                           SubjectCase{"OnLeftEdge", {0, 5, 0}, false},
                                           SubjectCase{"OnRightEdge", {10, 5, 0}, false},
                                           SubjectCase{"OnBottomEdge", {5, 0, 0}, false},
                                           SubjectCase{"OnTopEdge", {5, 10, 0}, false},
                                           SubjectCase{"Outside", {12, 4, 0}, false}),
                         quilltest::CaseName{});

// Going half way from the origin, the camera ends at (4, 4) when the second box wins and at (2, 2)
// when the first does. An equal priority does not displace the earlier box.
TEST_F(VistrelSnapBoxTest, HigherPriorityWinsInEitherOrderAndTiesKeepTheFirst) {
    struct Case {
        int first, second;
        Vec3 expected;
    };
    // First box centred on (4, 4), second on (8, 8); both hold the camera at the origin.
    for (const Case& c :
         {Case{3, 5, {4, 4, -10}}, Case{5, 3, {2, 2, -10}}, Case{2, 2, {2, 2, -10}}}) {
        // A player of its own for each case, so that boxes from one case cannot compete in the
        // next.
        quilltest::TestPlayer local;
        auto object = local->scenes().createObject("cam");
        object->position = {0, 0, -10};
        object->addComponent<engine::OrthoCamera>()->orthographicSize = 8;
        auto v = object->addComponent<Vistrel>();
        v->DCTranslate = v->DCZoom = v->clampCamera = false;
        for (auto [priority, from, to] : {std::tuple{c.first, Vec3{-2, -2, 0}, Vec3{10, 10, 0}},
                                          std::tuple{c.second, Vec3{-4, -4, 0}, Vec3{20, 20, 0}}}) {
            auto o = local->scenes().createObject("box");
            o->position = from;
            auto b = o->addComponent<VistrelSnapBox>();
            b->endPoint = to;
            b->priority = priority;
        }
        local->step(1.0f / 60);
        expectVec(object->position, c.expected);
    }
}

// The share is half per frame with no frame time in it: x goes from -8 to -4 after 0.5 s and from
// -4 to -2 after 0.01 s.
TEST_F(VistrelSnapBoxTest, HalvesTheDistanceToTheCentreEachFrameWhateverTheFrameTime) {
    place(-8, 3);
    auto b = box({-20, -20, 0}, {20, 20, 0});
    frame(0.5f);
    expectVec(position(), {-4, 1.5f, -10});
    frame(0.01f);
    expectVec(position(), {-2, 0.75f, -10});
    EXPECT_FLOAT_EQ(size(), 8) << "NONE leaves the size";
}

// The camera itself is the subject, and the box tests it before the pan. In the third frame it is
// still at 3, inside, when tested, so the pan to 27 is halved once more; only the next test finds
// it outside at 13.5.
TEST_F(VistrelSnapBoxTest, PanOutOfTheBoxIsHalvedBackWithoutAFollowTarget) {
    box({-10, -10, 0}, {10, 10, 0});
    Input::setButtonHeld(0, true);
    // -25 x dragSpeed -0.06 x size 8 = 12, which the snap in the same frame halves to 6.
    Input::setAxis("Mouse X", -25);  // 12 units right at size 8
    frame();
    expectVec(position(), {6, 0, -10});
    Input::setAxis("Mouse X", 0);
    frame();
    expectVec(position(), {3, 0, -10});

    Input::setAxis("Mouse X", -50);  // to 27, half way back is 13.5: outside
    frame();
    expectVec(position(), {13.5f, 0, -10});
    Input::setAxis("Mouse X", 0);
    frame();
    expectVec(position(), {13.5f, 0, -10});  // out of the box, nothing draws it back
}

// The half extents are measured from the camera's centre; delta is the signed change of size after
// one frame.
struct ZoomCase {
    const char* name;
    Mode mode;
    float halfWidth, halfHeight, size, delta;
};

class VistrelSnapZoomTest : public VistrelSnapBoxTest,
                            public ::testing::WithParamInterface<ZoomCase> {};

// Contraction steps in while the edge middle is below 1.049 of the view, expansion steps out while
// it lies beyond the view. In BothXCancelsBetween the middle is at 0.5 + 5 / 9.6 = 1.021, so both
// steps apply and cancel.
TEST_P(VistrelSnapZoomTest, AdjustsTheSizeByModeOneStepPerFrame) {
    const ZoomCase& c = GetParam();
    ortho->orthographicSize = c.size;
    // The camera sits on the box centre, so only the zoom adjustment acts.
    box({-c.halfWidth, -c.halfHeight, 0}, {c.halfWidth, c.halfHeight, 0}, 0, c.mode);
    frame();
    EXPECT_NEAR(size(), c.size + c.delta, 1e-5f);
}

// At aspect 2 the right-edge middle is at viewport x 0.5 + halfWidth / (4 size), the top-edge
// middle at viewport y 0.5 + halfHeight / (2 size).
INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelSnapZoomTest,
    ::testing::Values(ZoomCase{"None", Mode::NONE, 5, 5, 8, 0},
                      ZoomCase{"ContractXWhileInside", Mode::CONTRACTX, 5, 5, 8, -0.1f},
                      ZoomCase{"ContractXSettled", Mode::CONTRACTX, 5, 5, 2, 0},
                      ZoomCase{"ContractYWhileInside", Mode::CONTRACTY, 5, 5, 8, -0.1f},
                      ZoomCase{"ExpandXWhileBeyond", Mode::EXPANDX, 20, 5, 8, 0.1f},
                      ZoomCase{"ExpandXSettled", Mode::EXPANDX, 5, 5, 8, 0},
                      ZoomCase{"ExpandYWhileBeyond", Mode::EXPANDY, 5, 5, 2, 0.1f},
                      ZoomCase{"BothXZoomsInWhenSmall", Mode::BOTHX, 5, 5, 8, -0.1f},
                      ZoomCase{"BothXZoomsOutWhenBeyond", Mode::BOTHX, 5, 5, 2, 0.1f},
                      ZoomCase{"BothXCancelsBetween", Mode::BOTHX, 5, 5, 2.4f, 0},
                      ZoomCase{"BothYZoomsInWhenSmall", Mode::BOTHY, 5, 5, 8, -0.1f},
                      ZoomCase{"BothYZoomsOutWhenBeyond", Mode::BOTHY, 5, 5, 4, 0.1f},
                      ZoomCase{"BothYCancelsBetween", Mode::BOTHY, 5, 5, 4.9f, 0},
                      ZoomCase{"UnknownModeLeavesTheSize", static_cast<Mode>(9), 5, 5, 8, 0}),
    quilltest::CaseName{});

// Forty steps of 0.1 take 8 to 12, since the box's step has no upper limit of its own. With
// zoomEnabled on, the wheel step clamps to maxZoom 10 even while the wheel is still, which leaves
// 10 + 0.1.
TEST_F(VistrelSnapBoxTest, ExpansionIsUnclampedUnlessTheWheelStepClampsFirst) {
    box({-50, -50, 0}, {50, 50, 0}, 0, Mode::EXPANDX);
    camera->zoomEnabled = false;
    player.frames(40);
    EXPECT_NEAR(size(), 12, 1e-3f) << "past maxZoom";

    ortho->orthographicSize = 8;
    camera->zoomEnabled = true;
    player.frames(40);
    EXPECT_NEAR(size(), 10.1f, 1e-4f) << "clamped to 10 each frame before the step out";
}

// Steps of 0.1 stop at size 2.2, where the middle is at 0.5 + 5 / 8.8 = 1.068; at 2.3 it is 1.043,
// still too small. That takes 58 frames, so 100 leave room.
TEST_F(VistrelSnapBoxTest, ContractionSettlesWhereTheBoxFillsTheWidth) {
    box({-5, -5, 0}, {5, 5, 0}, 0, Mode::CONTRACTX);
    player.frames(100);
    // Settles at the first size at which the right edge middle reaches 1.049 of the view.
    EXPECT_GE(ortho->worldToViewport({5, 0, 0}).x, 1.049f);
    EXPECT_LT(ortho->worldToViewport({5, 0, 0}).x, 1.1f);
}

// The box keeps the target it copied, so clearing the camera's followTarget changes nothing for
// it. Once that object is destroyed the reference turns empty and the camera becomes the subject:
// x goes from 4 to 2.
TEST_F(VistrelSnapBoxTest, CopiesTheFollowTargetOnceAndFallsBackToTheCamera) {
    auto target = player->scenes().createObject("target");
    target->position = {100, 100, 0};
    camera->followTarget = target;
    auto b = box({-10, -10, 0}, {10, 10, 0});
    frame();
    EXPECT_TRUE(b->getFollowTarget() == target);
    EXPECT_TRUE(b->getMaincam() == camera);
    camera->followTarget = {};
    place(0, 0);
    frame();
    expectVec(position(), {0, 0, -10});  // still testing the copied target, which is outside

    engine::destroy(*target);
    place(4, 0);
    frame();
    expectVec(position(), {2, 0, -10});  // the camera itself is the subject now
}

// start looks for the Vistrel on the main camera, here the tagged one that has none. Its failure
// leaves the box without a camera, so both updates that follow fail as well.
TEST_F(VistrelSnapBoxTest, MainCameraWithoutVistrelFailsEveryFrame) {
    quilltest::LogCapture log;
    auto other = player->scenes().createObject("other camera");
    other->addComponent<engine::OrthoCamera>()->taggedMain = true;
    auto b = box({-10, -10, 0}, {10, 10, 0});
    player.frames(2);
    EXPECT_FALSE(b->getMaincam());
    EXPECT_TRUE(log.contains("VistrelSnapBox start: snap box: the main camera carries no Vistrel"));
    EXPECT_EQ(log.count("VistrelSnapBox update: the referenced object is missing or destroyed"),
              2u);
}

}  // namespace
