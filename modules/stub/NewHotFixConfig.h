#pragma once

#include <string>
#include <utility>

namespace Quillmoor::HotFix {

// A stored data asset of the stub module holding one text.
class NewHotFixConfig {
public:
    NewHotFixConfig() = default;
    explicit NewHotFixConfig(std::string text) : text(std::move(text)) {}
    const std::string& Text() const { return text; }

private:
    std::string text;
};

}  // namespace Quillmoor::HotFix
