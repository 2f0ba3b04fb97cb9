#pragma once

#include <cstdint>

#include "engine/Component.h"

// A numbered ghost that stays hidden at every later scene start once its number, or a higher
// one, has been recorded in the preference "GhostSHow". The name and the key are kept for the
// game code and its saved preferences (ARCHITECTURE.md, names kept).
class EV04_GhostIsShow : public engine::Component {
public:
    explicit EV04_GhostIsShow(std::int32_t id = 0) : ghostID(id) {}

    std::int32_t ghostID = 0;

    // Records this ghost's number (replacing any other) and hides it. The store writes it to
    // disk at its own time.
    void SaveShowGhost();

protected:
    void start() override;
};
