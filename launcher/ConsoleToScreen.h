#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"

// Shows the latest lines of the engine's log over the screen, whatever their level.
class ConsoleToScreen : public engine::Component {
public:
    ConsoleToScreen() = default;

    int fontSize = 15;

    // The log-message handler; only the text is shown. Other code may call it too.
    void Log(const std::string& logString, const std::string& stackTrace, engine::LogLevel type);

    const std::vector<std::string>& lines() const { return _lines; }
    const std::string& logText() const { return _logStr; }

protected:
    void onEnable() override;
    void onDisable() override;
    void guiPass() override;

private:
    engine::Log::Handler handler() {
        return engine::Log::Handler::bind<&ConsoleToScreen::Log>(this);
    }

    static constexpr int maxLines = 50;
    // In 16-bit text units.
    static constexpr int maxLineLength = 120;
    std::string _logStr;
    std::vector<std::string> _lines;
};
