#pragma once

#include "engine/Component.h"
#include "engine/Task.h"

// A loading spinner: turns its object by -30 degrees about z every `intervalTime` seconds and
// stands still between the steps.
class LoadingAnimation : public engine::Component {
public:
    LoadingAnimation() = default;

    float intervalTime = 0.12f;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Task<> spin();
};
