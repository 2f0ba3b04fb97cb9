#pragma once

#include "engine/Component.h"

// The start scene's one behaviour: says that the game's own code took over.
class SampleStartScene : public engine::Component {
public:
    SampleStartScene() = default;

protected:
    void start() override;
};
