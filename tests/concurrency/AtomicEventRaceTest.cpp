// Handler lists replaced by compare-and-exchange: changes from threads released together.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/AtomicEvent.h"
#include "net/DownloadFile.h"
#include "tests/concurrency/Together.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kThreads = 8;
constexpr int kPerThread = 64;

TEST(AtomicEventRace, AddsAndRemovesFromManyThreadsAreNeverLost) {
    using Handler = engine::Delegate<void(int)>;
    engine::AtomicEvent<void(int)> event;
    // Atomic because the dispatches below run handlers on several threads at once.
    std::atomic<int> total{0};
    std::vector<Handler> handlers;
    // Handler i adds i + 1 times the argument, so each has its own weight and a single one lost or
    // left over shows in the sum.
    for (int i = 0; i < kThreads * kPerThread; ++i) {
        handlers.emplace_back([&total, i](int v) { total += v * (i + 1); });
    }
    quilltest::runTogether(kThreads, [&](int t) {
        for (int i = 0; i < kPerThread; ++i) {
            event.add(handlers[t * kPerThread + i]);
            // The argument 0 leaves the total unchanged, so only the last dispatch counts.
            event.invoke(0);  // a dispatch runs a fixed list while others change it
        }
    });
    ASSERT_EQ(event.handlers().size(), static_cast<std::size_t>(kThreads * kPerThread));
    // Every other thread takes its handlers out again.
    quilltest::runTogether(kThreads, [&](int t) {
        // Odd threads fail the condition at once, so the handlers of threads 1, 3, 5 and 7 stay.
        for (int i = 0; t % 2 == 0 && i < kPerThread; ++i) {
            event.remove(handlers[t * kPerThread + i]);
        }
    });
    event.invoke(1);
    // Thread t leaves 4096 * t + 2080, which for the four odd threads comes to 73856 of the full
    // 131328.
    int expected = 0;
    for (int t = 1; t < kThreads; t += 2) {
        for (int i = 0; i < kPerThread; ++i) {
            expected += t * kPerThread + i + 1;
        }
    }
    EXPECT_EQ(total.load(), expected);
}

TEST(AtomicEventRace, ADownloadsCallbacksChainedFromManyThreadsAllRun) {
    quilltest::TempDir dir;
    DownloadFile::DownFileHandler handler((dir.path() / "file.bin").string());
    // Plain integers are enough: the threads only register callbacks, and the hooks that run them
    // are called later from this thread.
    int lengths = 0, progress = 0, errors = 0, completions = 0;
    quilltest::runTogether(kThreads, [&](int) {
        for (int i = 0; i < kPerThread; ++i) {
            handler.OnReceiveTotalLength([&lengths](std::uint64_t) { ++lengths; })
                .OnProgress([&progress](float) { ++progress; })
                .OnError([&errors](const std::string&) { ++errors; })
                .OnCompleted([&completions](const std::string&) { ++completions; });
        }
    });
    // The client's hooks, as a download of four bytes raises them, and one error.
    engine::HttpSink& sink = handler;
    const std::uint8_t body[] = {1, 2, 3, 4};
    sink.onResponseStart(200, {}, sizeof body);
    // The body arrives as one block, so each progress callback is due once.
    ASSERT_TRUE(sink.onData(body, sizeof body));
    sink.onComplete();
    // The transfer above is expected to raise no error, so the error callbacks are set off on
    // their own.
    handler.DownloadError("https://host/file.bin");
    constexpr int all = kThreads * kPerThread;
    EXPECT_EQ(lengths, all);
    EXPECT_EQ(progress, all);
    EXPECT_EQ(completions, all);
    EXPECT_EQ(errors, all);
}

}  // namespace
