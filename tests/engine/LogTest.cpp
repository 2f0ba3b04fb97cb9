#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tests/support/TestEnv.h"

namespace {

TEST(Log, AThrowingHandlerIsSkippedAndTheOthersHear) {
    std::vector<std::string> first;
    const engine::Log::Handler before([&](const std::string& text, const std::string&,
                                          engine::LogLevel) { first.push_back(text); });
    const engine::Log::Handler thrower([](const std::string&, const std::string&,
                                          engine::LogLevel) { throw std::runtime_error("deaf"); });
    const engine::Log::Handler silent(
        [](const std::string&, const std::string&, engine::LogLevel) { throw 42; });
    engine::Log::addHandler(before);
    engine::Log::addHandler(thrower);
    engine::Log::addHandler(silent);
    quilltest::LogCapture after;
    EXPECT_NO_THROW(engine::Log::error("one"));
    EXPECT_NO_THROW(engine::Log::info("two"));
    engine::Log::removeHandler(silent);
    engine::Log::removeHandler(thrower);
    engine::Log::removeHandler(before);
    EXPECT_EQ(first, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(after.texts(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
