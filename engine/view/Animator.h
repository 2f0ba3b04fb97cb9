#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

// An animation state machine's parameter side: named triggers that scripts fire. Headless, it
// records the triggers fired, oldest first, for a backend (or a test) to read.
class Animator : public Component {
public:
    Animator() = default;

    void setTrigger(const std::string& name) { fired_.push_back(name); }
    const std::vector<std::string>& firedTriggers() const { return fired_; }

private:
    std::vector<std::string> fired_;
};

}  // namespace engine
