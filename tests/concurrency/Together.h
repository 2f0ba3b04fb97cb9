#pragma once

#include <latch>
#include <thread>
#include <vector>

namespace quilltest {

// Runs body(i) on `count` threads that a latch releases at once, so that they meet in the code
// under test rather than one after another; returns when all have ended.
template <class Body>
void runTogether(int count, Body body) {
    std::latch start(count);
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&start, &body, i] {
            start.arrive_and_wait();
            body(i);
        });
    }
}

}  // namespace quilltest
