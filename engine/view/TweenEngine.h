#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/PlayerService.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Vec.h"

namespace engine {

enum class Ease { Linear, OutQuad };

// The handle of a running tween; copies name the same tween.
class Tween {
public:
    struct State;

    Tween() = default;
    // False once finished or killed, or when empty.
    bool active() const;
    // Stops it where it is.
    void kill();

private:
    friend class TweenEngine;
    explicit Tween(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// A minimal tween engine stepped by the player each frame with the scaled frame time.
class TweenEngine : public PlayerService {
public:
    static TweenEngine& current();

    // Endless, incremental, linear rotation: every `secondsPerLoop` adds `eulerDelta` (degrees) to
    // the target's local Euler angles, at an even rate; each loop starts where the last ended.
    Tween rotateLocalForever(const Ref<SceneObject>& target, Vec3 eulerDelta, float secondsPerLoop);
    // Animates a float from its value when the tween starts (its first step) to `to` over
    // `seconds` with `ease`; ends without further sets when `owner` is destroyed.
    Tween floatTo(const Ref<Object>& owner, std::function<float()> get,
                  std::function<void(float)> set, float to, float seconds,
                  Ease ease = Ease::OutQuad);

    void frameUpdate(float deltaTime) override;
    void shutdown() override;

    // Tweens still running.
    std::size_t activeCount() const;

private:
    std::vector<std::shared_ptr<Tween::State>> running_;
};

// The eased fraction of `t` in [0, 1].
float easeValue(Ease ease, float t);

}  // namespace engine
