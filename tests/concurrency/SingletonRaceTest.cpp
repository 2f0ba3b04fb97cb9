// First construction of the singletons from many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Singleton.h"
#include "sdk/core/Singleton.h"
#include "tests/concurrency/Together.h"

namespace {

constexpr int kThreads = 16;

// Slow to build, and a reader that is handed a pointer before the constructor has ended sees
// the fields unset.
struct Slow {
    static inline std::atomic<int> constructed{0};
    Slow() {
        ++constructed;
        for (int i = 0; i < 1000; ++i) {
            std::this_thread::yield();
        }
        text = "ready";
        value = 7;
    }
    std::string text;
    int value = 0;
};

TEST(SingletonRace, ThreadsReleasedTogetherShareOneFullyBuiltInstance) {
    std::vector<Slow*> seen(kThreads);
    std::vector<std::string> texts(kThreads);
    std::vector<int> values(kThreads);
    quilltest::runTogether(kThreads, [&](int i) {
        // The first threads meet inside the creation; the later ones come once it is done and
        // take the unlocked first test, which must hand them a fully built object.
        for (int wait = 0; wait < i * 300; ++wait) {
            std::this_thread::yield();
        }
        Slow& slow = Singleton<Slow>::Instance();
        seen[i] = &slow;
        texts[i] = slow.text;
        values[i] = slow.value;
    });
    EXPECT_EQ(Slow::constructed.load(), 1);
    EXPECT_EQ(std::set<Slow*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(texts, std::vector<std::string>(kThreads, "ready"));
    EXPECT_EQ(values, std::vector<int>(kThreads, 7));
}

template <int N>
struct Numbered {
    int n = N;
};

template <std::size_t... N>
std::vector<int* (*)()> numberedInstances(std::index_sequence<N...>) {
    return {[]() -> int* { return &Singleton<Numbered<N>>::Instance().n; }...};
}

TEST(SingletonRace, SingletonsOfManyTypesMadeAtOnceKeepTheirOwnState) {
    // Each type's state is entered in the process-wide registry at the same moment.
    const auto instances = numberedInstances(std::make_index_sequence<kThreads>());
    std::vector<int*> first(kThreads);
    quilltest::runTogether(kThreads, [&](int i) { first[i] = instances[i](); });
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(*first[i], i);
        EXPECT_EQ(instances[i](), first[i]);
    }
}

struct Bridge : Kv::Extend::Singleton<Bridge> {
    static inline std::atomic<int> made{0};
    std::atomic<int> inits{0};
    std::string bound;
    Bridge() {
        ++made;
        for (int i = 0; i < 1000; ++i) {
            std::this_thread::yield();
        }
    }
    void OnSingletonInit() override {
        ++inits;
        bound = "bound";
    }
};

TEST(SingletonRace, TheBridgeSingletonIsMadeAndSetUpOnce) {
    std::vector<std::shared_ptr<Bridge>> seen(kThreads);
    std::vector<std::string> bound(kThreads);
    quilltest::runTogether(kThreads, [&](int i) {
        seen[i] = Bridge::Instance();
        bound[i] = seen[i]->bound;
    });
    EXPECT_EQ(Bridge::made.load(), 1);
    EXPECT_EQ(seen[0]->inits.load(), 1);
    for (const auto& s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
    EXPECT_EQ(bound, std::vector<std::string>(kThreads, "bound"));
    seen[0]->Dispose();
}

}  // namespace
