#pragma once

namespace engine {

// The player's frame count and game time. Game time advances by each frame's time scaled by the
// time scale, so a scale of 0 stops it.
class FrameClock {
public:
    // Starts a frame of `deltaTime` unscaled seconds (a negative one counts as 0).
    void advance(float deltaTime) {
        ++frame_;
        deltaTime_ = deltaTime < 0 ? 0 : deltaTime;
        time_ += static_cast<double>(deltaTime_) * timeScale_;
    }

    float deltaTime() const { return deltaTime_ * timeScale_; }
    float unscaledDeltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    long long frameCount() const { return frame_; }

private:
    float deltaTime_ = 0;
    float timeScale_ = 1;
    double time_ = 0;
    long long frame_ = 0;
};

}  // namespace engine
