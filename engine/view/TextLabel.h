#pragma once

#include <string>
#include <utility>

#include "engine/Component.h"

namespace engine {

// A text label widget: the text a renderer would draw on the object's screen panel.
class TextLabel : public Component {
public:
    explicit TextLabel(std::string text = {}) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace engine
