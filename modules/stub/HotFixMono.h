#pragma once

#include "engine/Component.h"

// The stub module's scene component.
class HotFixMono : public engine::Component {
public:
    void Log();

protected:
    void start() override;
};
