#include "launcher/ConsoleToScreen.h"

#include <algorithm>
#include <string_view>

#include "engine/text/Utf16.h"
#include "engine/view/ImmediateGui.h"
#include "engine/view/Screen.h"

void ConsoleToScreen::onEnable() {
    engine::Log::addHandler(handler());
}

void ConsoleToScreen::onDisable() {
    engine::Log::removeHandler(handler());
}

void ConsoleToScreen::Log(const std::string& logString, const std::string& /*stackTrace*/,
                          engine::LogLevel /*type*/) {
    std::string_view rest = logString;
    for (;;) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Pieces are counted in 16-bit units and cut on whole characters only.
        while (engine::utf16::length(line) > static_cast<std::size_t>(maxLineLength)) {
            std::size_t cut = engine::utf16::byteOffset(line, maxLineLength);
            if (cut == 0) {
                break;
            }
            _lines.emplace_back(line.substr(0, cut));
            line.remove_prefix(cut);
        }
        _lines.emplace_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    if (_lines.size() > static_cast<std::size_t>(maxLines)) {
        _lines.erase(_lines.begin(), _lines.end() - maxLines);
    }
    _logStr.clear();
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        if (i > 0) {
            _logStr += '\n';
        }
        _logStr += _lines[i];
    }
}

void ConsoleToScreen::guiPass() {
    auto& gui = engine::ImmediateGui::current();
    // A virtual 1200 x 800 canvas stretched over the whole screen.
    gui.setMatrix(engine::ImmediateGui::Matrix::scale(
        {static_cast<float>(engine::Screen::width()) / 1200.0f,
         static_cast<float>(engine::Screen::height()) / 800.0f, 1.0f}));
    engine::ImmediateGui::TextStyle style;
    style.fontSize = std::max(10, fontSize);
    gui.label({10, 10, 800, 370}, _logStr, style);
}
