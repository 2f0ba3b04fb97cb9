#pragma once

namespace engine {

// A part of the platform that the player owns and steps each frame (HTTP client, tweens, ...).
class PlayerService {
public:
    virtual ~PlayerService() = default;
    // Called at the start of every frame, before any component hook.
    virtual void frameBegin() {}
    // Called after the tasks and delayed calls of the frame, before the late update.
    virtual void frameUpdate(float deltaTime) {}
    // Called when the app quits, before components hear of it.
    virtual void shutdown() {}
};

}  // namespace engine
