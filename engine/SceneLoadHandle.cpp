/*
 * Reads one scene load's progress and requests its activation through a state that copies of the
 * handle share. The accessors here go through state(), which throws on an empty handle, so callers
 * test valid() first.
 */
#include "engine/SceneLoadHandle.h"

#include "engine/base/Errors.h"

namespace engine {

const SceneLoadHandle::State& SceneLoadHandle::state() const {
    if (!state_) {
        throw MissingObjectError("an empty scene load handle");
    }
    return *state_;
}

bool SceneLoadHandle::done() const {
    return state().status != AsyncStatus::None;
}

AsyncStatus SceneLoadHandle::status() const {
    return state().status;
}

float SceneLoadHandle::progress() const {
    const State& s = state();
    if (s.status != AsyncStatus::None) {
        return 1.0f;
    }
    return s.loaded ? 0.9f : 0.0f;
}

const std::string& SceneLoadHandle::address() const {
    return state().address;
}

SceneLoadMode SceneLoadHandle::mode() const {
    return state().mode;
}

bool SceneLoadHandle::activateOnLoad() const {
    return state().activateOnLoad;
}

int SceneLoadHandle::priority() const {
    return state().priority;
}

const std::string& SceneLoadHandle::error() const {
    return state().error;
}

void SceneLoadHandle::activate() {
    // Called for its check alone: an empty handle throws here, before the next line dereferences
    // it.
    state();
    state_->activationRequested = true;
}

}  // namespace engine
