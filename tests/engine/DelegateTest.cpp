#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Delegate.h"

namespace {

std::vector<std::string> seen;

struct Target {
    std::string name;
    void hit() { seen.push_back(name); }
};

void freeA() {
    seen.push_back("A");
}
void freeB() {
    seen.push_back("B");
}

using D = engine::Delegate<void()>;

TEST(Delegate, IdentityIsFunctionPlusBoundObject) {
    Target x{"x"}, y{"y"};
    EXPECT_EQ(D::bind<&Target::hit>(&x), D::bind<&Target::hit>(&x));
    EXPECT_FALSE(D::bind<&Target::hit>(&x) == D::bind<&Target::hit>(&y));
    EXPECT_EQ(D(&freeA), D(&freeA));
    EXPECT_FALSE(D(&freeA) == D(&freeB));
    D lambda([] {});
    D copy = lambda;
    EXPECT_EQ(lambda, copy) << "copies of one lambda handler are one handler";
    EXPECT_FALSE(lambda == D([] {}));
}

TEST(Delegate, CombineAndRemoveTheLastContiguousOccurrence) {
    seen.clear();
    D a(&freeA), b(&freeB);
    D list = D::combine(D::combine(D::combine(a, b), a), b);  // A B A B
    list -= D::combine(a, b);                                 // the last "A B" goes
    list();
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    seen.clear();
    D held = D::combine(a, a);
    held -= a;
    held();
    EXPECT_EQ(seen, (std::vector<std::string>{"A"})) << "held twice, removed once";
    EXPECT_EQ(D::remove(a, b), a) << "removing what it does not hold changes nothing";
    EXPECT_FALSE(D::remove(a, a)) << "removing the last handler leaves the empty list";
    D gap = D::combine(D::combine(a, b), a);  // A B A: "A A" is not contiguous
    EXPECT_EQ(D::remove(gap, D::combine(a, a)), gap);
}

TEST(Delegate, RunsTheListAsItStoodAndStopsAtAnError) {
    seen.clear();
    D list;
    D thrower([] { throw std::runtime_error("no"); });
    list += D(&freeA);
    list += thrower;
    list += D(&freeB);
    EXPECT_THROW(list(), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"A"}));
    EXPECT_THROW(D()(), engine::MissingObjectError);
}

}  // namespace
