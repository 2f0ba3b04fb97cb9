#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "launcher/AOTGenericReferences.h"
#include "launcher/RefDefines.h"

namespace {

TEST(GenericHolders, SortOverloadsUseTheCallersComparison) {
    std::vector<RefDefines::IntPair> pairs{{3, 0}, {1, 1}, {2, 2}};
    RefDefines::Sort(&pairs, [](const auto& a, const auto& b) { return b.first - a.first; });
    EXPECT_EQ(pairs, (std::vector<RefDefines::IntPair>{{3, 0}, {2, 2}, {1, 1}}));

    auto x = std::make_shared<int>(1);
    std::vector<RefDefines::FloatObject> floats{{2.5f, x}, {-1.0f, nullptr}, {0.0f, x}};
    RefDefines::Sort(&floats, [](const auto& a, const auto& b) {
        return a.first < b.first ? -1 : (a.first > b.first ? 1 : 0);
    });
    EXPECT_EQ(floats[0].first, -1.0f);
    EXPECT_EQ(floats[2].second, x);

    std::vector<RefDefines::Object> objects;
    RefDefines::SortT<RefDefines::Object>(&objects, [](const auto&, const auto&) { return 0; });
    EXPECT_TRUE(objects.empty());
}

TEST(GenericHolders, MissingListOrComparisonIsAMissingObjectError) {
    EXPECT_THROW(RefDefines::Sort(static_cast<std::vector<RefDefines::BytePair>*>(nullptr),
                                  [](const auto&, const auto&) { return 0; }),
                 engine::MissingObjectError);
    std::vector<RefDefines::BytePair> bytes{{1, 2}};
    EXPECT_THROW(RefDefines::Sort(&bytes, nullptr), engine::MissingObjectError);
}

TEST(GenericHolders, AnInconsistentComparisonNeverReachesOutsideTheList) {
    std::vector<RefDefines::IntPair> list;
    for (int i = 0; i < 200; ++i) {
        list.push_back({i, i});
    }
    unsigned state = 7;
    RefDefines::Sort(&list, [&](const auto&, const auto&) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % 3) - 1;
    });
    std::sort(list.begin(), list.end());
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(list[i].first, i) << "every element kept once";
    }
}

TEST(GenericHolders, PatchedModulesAreNineteenInOrdinalOrder) {
    const auto& names = AOTGenericReferences::PatchedAOTAssemblyList;
    EXPECT_EQ(names.size(), 19u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Kv.dll"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "tdx.dll"), names.end());
}

}  // namespace
