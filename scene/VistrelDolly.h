#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Vec.h"
#include "engine/view/LineRenderer.h"
#include "scene/VistrelWaypoint.h"

// A rail of cubic segments through waypoints that the camera rides on, found either at the
// tracked object's x or at the point the rail's running time has reached.
class VistrelDolly : public engine::Component {
public:
    enum class DollyMode : std::int32_t { TrackObject = 0, TrackTime = 1 };
    enum class WaypointTimeMode : std::int32_t { PerWaypointTime = 0, PerTrackTime = 1 };
    // Waypoints are shared so that the list operations move them unchanged into the new array;
    // an empty optional is a rail without an array.
    using Waypoints = std::vector<std::shared_ptr<VistrelWaypoint>>;

    DollyMode mode = DollyMode::TrackObject;
    bool lockOnTrack = false;
    std::optional<Waypoints> allWaypoints;
    float delayStart = 0;
    WaypointTimeMode timeMode = WaypointTimeMode::PerWaypointTime;
    float totalTrackTime = 10;
    bool constantSpeed = true;
    bool inScreenControls = true;
    bool showLength = true;
    bool showTimes = true;
    bool showTimeAdjustHandles = true;
    bool renderDollyTrack = false;

private:
    engine::Ref<engine::LineRenderer> lineRenderer;
    std::int32_t accuracy = 20;
    float onTrackTime = 0;

public:
    engine::Vec3 getPositionOnTrack(engine::Vec3 trackedObject) const;
    engine::Vec3 getTimeBasedPosition() const;
    engine::Vec3 getTrackedObjectBasedPosition(engine::Vec3 trackedObject) const;
    void setTrackTime(float time) { onTrackTime = time; }

    void addWaypointToStart();
    void addWaypointToEnd();
    void removeWaypointFromStart();
    void removeWaypointFromEnd();

    float FastArcLength(const std::shared_ptr<VistrelWaypoint>& wp) const;
    void straightenWaypoint(VistrelWaypoint& first, VistrelWaypoint& second);
    void smoothWaypoint(VistrelWaypoint& first, VistrelWaypoint& second);
    void evenWaypointTimes();

    // Read-only views of the private state, for tools and tests.
    engine::Ref<engine::LineRenderer> getLineRenderer() const { return lineRenderer; }
    float getOnTrackTime() const { return onTrackTime; }

protected:
    void start() override;
    void update() override;

private:
    engine::Vec3 getBezierTarget(engine::Vec3 start, engine::Vec3 end) const;
    void renderTrack();
    const Waypoints& waypoints() const;
};
