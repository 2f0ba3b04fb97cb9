#pragma once

#include <cstdint>

#include "engine/Component.h"

// Watches a pointer button; on a double click it moves its object to the pointer's world point
// and flags the camera to glide and zoom there.
class VistrelZoomTarget : public engine::Component {
public:
    // Handed unchanged to the button query; the middle entry watches button number 3.
    enum class Trigger : std::int32_t { MouseLeft = 0, MouseRight = 1, MouseMiddle = 3 };

private:
    float lastClickTime = 0;

public:
    float doubleClickMaxDelay = 0.3f;

private:
    bool doubleClickValid = false;

public:
    Trigger doubleClickTrigger = Trigger::MouseLeft;

private:
    bool lastMouseState = false;

public:
    bool zoomComplete = true;
    bool zoomToMe = false;

    VistrelZoomTarget() = default;

    // Ends the glide and zoom at once; each double click schedules it half a second later.
    void stopAll();

    // Read-only views of the private state, for tools and tests.
    float getLastClickTime() const { return lastClickTime; }
    bool getDoubleClickValid() const { return doubleClickValid; }

protected:
    void update() override;

private:
    void onTriggereDown();
    void moveToMouseLoc();
    void onTriggerUp();
};
