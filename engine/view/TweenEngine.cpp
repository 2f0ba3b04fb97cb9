#include "engine/view/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/GameCode.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/base/Errors.h"

namespace engine {

struct Tween::State {
    bool active = true;
    bool started = false;
    double elapsed = 0;
    // Steps the tween by `dt` seconds; false when it has ended.
    std::function<bool(State&, float)> step;
};

bool Tween::active() const {
    return state_ && state_->active;
}

void Tween::kill() {
    if (state_) {
        state_->active = false;
    }
}

TweenEngine& TweenEngine::current() {
    return Player::current().service<TweenEngine>();
}

float easeValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
    }
    return t;
}

Tween TweenEngine::rotateLocalForever(const Ref<SceneObject>& target, Vec3 eulerDelta,
                                      float secondsPerLoop) {
    if (!(secondsPerLoop > 0) || !std::isfinite(secondsPerLoop)) {
        throw ArgumentError("a rotation loop needs a positive, finite duration");
    }
    if (!target) {
        throw MissingObjectError("the rotation target is missing or destroyed");
    }
    auto state = std::make_shared<Tween::State>();
    // Progress is kept in loops; each step adds the share of the delta that elapsed, so the
    // rotation stays incremental and composes with other changes to the angles.
    state->step = [target, eulerDelta, secondsPerLoop](Tween::State&, float dt) {
        SceneObject* object = target.get();
        if (object == nullptr) {
            return false;
        }
        // Angles are kept within [-180, 180] so an endless turn never grows out of precision.
        const Vec3 turned = object->localEulerAngles + eulerDelta * (dt / secondsPerLoop);
        object->localEulerAngles = {std::remainder(turned.x, 360.0f),
                                    std::remainder(turned.y, 360.0f),
                                    std::remainder(turned.z, 360.0f)};
        return true;
    };
    running_.push_back(state);
    return Tween(state);
}

Tween TweenEngine::floatTo(const Ref<Object>& owner, std::function<float()> get,
                           std::function<void(float)> set, float to, float seconds, Ease ease) {
    if (!get || !set) {
        throw ArgumentError("a float tween needs a getter and a setter");
    }
    if (!std::isfinite(seconds)) {
        throw ArgumentError("a float tween needs a finite duration");
    }
    auto state = std::make_shared<Tween::State>();
    auto from = std::make_shared<float>(0.0f);
    state->step = [owner, get = std::move(get), set = std::move(set), to, seconds, ease, from](
                      Tween::State& s, float dt) {
        if (!owner) {
            return false;
        }
        if (!s.started) {
            s.started = true;
            *from = get();
        }
        s.elapsed += dt;
        if (seconds <= 0 || s.elapsed >= seconds) {
            set(to);
            return false;
        }
        float k = easeValue(ease, static_cast<float>(s.elapsed / seconds));
        set(*from + (to - *from) * k);
        return true;
    };
    running_.push_back(state);
    return Tween(state);
}

void TweenEngine::frameUpdate(float deltaTime) {
    // Tweens made while stepping begin next frame; the list may grow under us.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto state = running_[i];
        if (!state->active) {
            continue;
        }
        // A failing setter ends its tween and is logged; the others go on.
        bool goesOn = false;
        const auto failure = runGameCode("a tween failed and was stopped",
                                         [&] { goesOn = state->step(*state, deltaTime); });
        if (failure || !goesOn) {
            state->active = false;
        }
    }
    std::erase_if(running_, [](const auto& s) { return !s->active; });
}

void TweenEngine::shutdown() {
    for (auto& state : running_) {
        state->active = false;
    }
    running_.clear();
}

std::size_t TweenEngine::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](const auto& s) { return s->active; }));
}

}  // namespace engine
