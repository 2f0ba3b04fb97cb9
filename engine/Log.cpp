#include "engine/Log.h"

#include <cstdio>
#include <string>

#include "engine/GameCode.h"

namespace engine {
namespace {

Log::Handler& handlers() {
    static Log::Handler list;
    return list;
}

bool& stderrSink() {
    static bool on = true;
    return on;
}

// A handler that logs must not recurse into the handlers without end.
thread_local int depth = 0;

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text, std::string_view stack) {
    if (stderrSink()) {
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()),
                     text.data());
    }
    Handler current = handlers();
    if (!current || depth > 0) {
        return;
    }
    // Logging never fails its caller: a handler that throws is skipped, the others still hear.
    // Its failure reaches the stderr sink only (the depth keeps it from the handlers), since
    // telling them could fail in turn.
    ++depth;
    const std::string message(text);
    const std::string trace(stack);
    runEachGameHandler("a log handler failed", current, message, trace, level);
    --depth;
}

void Log::addHandler(const Handler& handler) {
    handlers() += handler;
}
void Log::removeHandler(const Handler& handler) {
    handlers() -= handler;
}
void Log::setStderrEnabled(bool enabled) {
    stderrSink() = enabled;
}
bool Log::stderrEnabled() {
    return stderrSink();
}

}  // namespace engine
