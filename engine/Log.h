#pragma once

#include <string>
#include <string_view>

#include "engine/Delegate.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

// The engine's log. Every message goes to the stderr sink (when on) and to each handler of the
// log-message notification, which receives the text, a stack trace and the level.
class Log {
public:
    using Handler = Delegate<void(const std::string& text, const std::string& stack, LogLevel)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text, std::string_view stack = {});

    static void addHandler(const Handler& handler);
    static void removeHandler(const Handler& handler);

    // The stderr sink is on until the host turns it off (a player does so from its settings).
    static void setStderrEnabled(bool enabled);
    static bool stderrEnabled();
};

}  // namespace engine
