/*
 * Turns a list of waypoints into positions on a rail of cubic segments, and draws that rail
 * through a line renderer. A waypoint stores the segment that leaves it, so n waypoints give n - 1
 * segments and the last one is just an end point. Lookups and drawing read the list through
 * waypoints() and at(), which throw on a missing array, index or entry. The list edits build a new
 * array first and then replace the stored one. start() must run before update(), which uses the
 * renderer in either branch.
 */
#include "scene/VistrelDolly.h"

#include <string>

#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "scene/VistrelUtils.h"

using engine::Vec3;

namespace {
constexpr engine::Rgba red{1, 0, 0, 1};

const VistrelWaypoint& at(const VistrelDolly::Waypoints& list, std::size_t i) {
    if (i >= list.size()) {
        throw engine::OutOfRangeError("waypoint " + std::to_string(i) + " is beyond the " +
                                      std::to_string(list.size()) + " waypoints of the rail");
    }
    if (!list[i]) {
        throw engine::MissingObjectError("waypoint " + std::to_string(i) +
                                         " of the rail is missing");
    }
    return *list[i];
}

// The tangents are offsets from the two ends. From x 0 to x 1 the default tangents put the inner
// points at 0.3333 and 0.6667, a straight and nearly even run.
Vec3 segmentPoint(const VistrelWaypoint& w, float t) {
    return VistrelUtils::CalculateCubicBezierPoint(t, w.position, w.position + w.tanOne,
                                                   w.endPosition + w.tanTwo, w.endPosition);
}
}  // namespace

const VistrelDolly::Waypoints& VistrelDolly::waypoints() const {
    if (!allWaypoints) {
        throw engine::MissingObjectError("the dolly rail has no waypoint array");
    }
    return *allWaypoints;
}

Vec3 VistrelDolly::getPositionOnTrack(Vec3 trackedObject) const {
    if (mode == DollyMode::TrackTime) {
        return getTimeBasedPosition();
    }
    return getTrackedObjectBasedPosition(trackedObject);
}

// Walks the segments with `a` as the start time of the current one. With a delay of 1, segment
// times 2 and 3 and a clock of 4, t is 3: the first segment ends at 2, the second at 5, so the
// parameter is (3 - 2) / 3, a third of the way along the second.
Vec3 VistrelDolly::getTimeBasedPosition() const {
    const Waypoints& list = waypoints();
    const float t = onTrackTime - delayStart;
    if (t <= 0) {
        return at(list, 0).position;
    }
    float a = 0;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const VistrelWaypoint& w = at(list, i);
        // Since t >= a whenever a segment is tested, a segment of time 0 or less never matches
        // and the division below never sees such a time.
        if (t < a + w.timeToNextWaypoint) {
            const double param = (static_cast<double>(t) - a + 0.000000001) / w.timeToNextWaypoint;
            return segmentPoint(w, static_cast<float>(param));
        }
        a += w.timeToNextWaypoint;
    }
    // Past the last segment the camera rests on the last waypoint. For an empty list, index 0
    // makes at() throw, where size() - 1 would wrap around.
    return at(list, list.empty() ? 0 : list.size() - 1).position;
}

Vec3 VistrelDolly::getTrackedObjectBasedPosition(Vec3 trackedObject) const {
    const Waypoints& list = waypoints();
    const float x = trackedObject.x;
    std::optional<Vec3> result;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const VistrelWaypoint& w = at(list, i);
        const VistrelWaypoint& next = at(list, i + 1);
        // There is no early exit, so where segments overlap in x the last match wins. A segment
        // that runs towards smaller x matches nothing.
        if (w.position.x < x && x < next.position.x) {
            const float span = w.endPosition.x - w.position.x;
            // A segment whose end was left at its start's x gives no parameter; without this
            // test the camera would be put at a non-finite point.
            if (span == 0) {
                continue;
            }
            // The parameter is the share of the span covered in x: from 2 to 6, x = 3 gives 1 - 3
            // / 4 = 0.25. The match above used the next waypoint's position, so that must agree
            // with endPosition to keep the parameter between 0 and 1.
            result = segmentPoint(w, 1 - (w.endPosition.x - x) / span);
        }
    }
    if (lockOnTrack) {
        if (x < at(list, 0).position.x) {
            return at(list, 0).position;
        }
        if (x > at(list, list.empty() ? 0 : list.size() - 1).position.x) {
            return at(list, list.size() - 1).position;
        }
    }
    // Without a match the tracked position comes back unchanged, so an unlocked rail lets the
    // camera follow the object beyond its ends.
    return result ? *result : trackedObject;
}

void VistrelDolly::addWaypointToStart() {
    const Waypoints& list = waypoints();
    const VistrelWaypoint& first = at(list, 0);
    auto added = std::make_shared<VistrelWaypoint>();
    added->position = first.position + Vec3{-1, 0, 0};
    // Ending at the old first waypoint keeps the rail continuous.
    added->endPosition = first.position;
    Waypoints next;
    next.reserve(list.size() + 1);
    next.push_back(std::move(added));
    next.insert(next.end(), list.begin(), list.end());
    // `list` refers to the stored array itself, so it must be fully copied before this assignment.
    allWaypoints = std::move(next);
}

void VistrelDolly::addWaypointToEnd() {
    const Waypoints& list = waypoints();
    if (list.empty()) {
        throw engine::OutOfRangeError("the dolly rail has no last waypoint to extend");
    }
    at(list, list.size() - 1);  // a missing last entry fails before anything changes
    auto added = std::make_shared<VistrelWaypoint>();
    added->position = list.back()->position + Vec3{1, 0, 0};
    Waypoints next = list;
    // The copied array shares its waypoints with the old one, so this changes the existing last
    // waypoint: at x 5 it now ends at x 6, where the new one stands. The new waypoint's own
    // endPosition stays unused until another is added after it.
    next.back()->endPosition = added->position;
    next.push_back(std::move(added));
    allWaypoints = std::move(next);
}

void VistrelDolly::removeWaypointFromStart() {
    const Waypoints& list = waypoints();
    if (list.empty()) {
        throw engine::OutOfRangeError("the dolly rail has no waypoint to remove");
    }
    allWaypoints = Waypoints(list.begin() + 1, list.end());
}

void VistrelDolly::removeWaypointFromEnd() {
    const Waypoints& list = waypoints();
    if (list.empty()) {
        throw engine::OutOfRangeError("the dolly rail has no waypoint to remove");
    }
    // The new last waypoint keeps its old endPosition, which goes unread by the lookups while it
    // is last and is overwritten by addWaypointToEnd.
    allWaypoints = Waypoints(list.begin(), list.end() - 1);
}

float VistrelDolly::FastArcLength(const std::shared_ptr<VistrelWaypoint>& wp) const {
    if (!wp) {
        throw engine::MissingObjectError("no waypoint to measure");
    }
    // ArcLengthUtil adds to this value, so it must start at zero. Five halvings measure the curve
    // as 32 pieces.
    float length = 0;
    VistrelUtils::ArcLengthUtil(wp->position, wp->position + wp->tanOne,
                                wp->endPosition + wp->tanTwo, wp->endPosition, 5, length);
    return length;
}

void VistrelDolly::straightenWaypoint(VistrelWaypoint&, VistrelWaypoint&) {}
void VistrelDolly::smoothWaypoint(VistrelWaypoint&, VistrelWaypoint&) {}
void VistrelDolly::evenWaypointTimes() {}

Vec3 VistrelDolly::getBezierTarget(Vec3 start, Vec3 end) const {
    return start + (start - end) * 0.5f;
}

void VistrelDolly::start() {
    if (!lineRenderer) {
        lineRenderer = sceneObject().addComponent<engine::LineRenderer>();
    }
    engine::LineRenderer& line = *lineRenderer;
    line.sortingLayerName = "Top";
    line.material = engine::Material{};
    line.material.shaderName = "UI/Unlit/Text";
    line.material.colour = red;
    line.startWidth = 0.05f;
    line.endWidth = 0.05f;
    line.material.colour = red;
    line.material.setColour("_TintColor", red);
}

void VistrelDolly::update() {
    // The clock runs in both modes, so a switch to TrackTime joins the rail at the time already
    // elapsed unless setTrackTime resets it.
    onTrackTime += engine::GameTime::deltaTime();
    if (renderDollyTrack) {
        renderTrack();
    } else {
        lineRenderer->setEnabled(false);
    }
}

void VistrelDolly::renderTrack() {
    const Waypoints& list = waypoints();
    engine::LineRenderer& line = *lineRenderer;
    // A negative accuracy would turn into a huge unsigned count, so it becomes zero and draws no
    // points.
    const auto steps = static_cast<std::size_t>(accuracy > 0 ? accuracy : 0);
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const VistrelWaypoint& w = at(list, i);
        for (std::size_t j = 1; j <= steps; ++j) {
            // The count grows before the point is written so that the index lies inside it. With
            // 20 steps, segment 1 starts at count 21 and index 20. Starting j at 1 writes the
            // joint between two segments once, as the end of the earlier one.
            line.setPositionCount(i * steps + j);
            line.setPosition(i * steps + j - 1,
                             segmentPoint(w, static_cast<float>(j) / static_cast<float>(steps)));
        }
    }
    line.setEnabled(true);
}
