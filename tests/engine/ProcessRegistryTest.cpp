#include "engine/ProcessRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

int* twinOfTheOtherUnit();

namespace {

struct Twin {
    int value = 1;
};

}  // namespace

struct LEVEL10 {};
struct XML2Parser {};
enum class Stage { first, second };
template <class T>
struct Box {};
template <Stage S>
struct AtStage {};
template <int N>
struct Count {};

// Internal linkage without an unnamed namespace: a class local to a static function.
static const std::type_info& localOfAStaticFunction() {
    struct Local {};
    return typeid(Box<Local>);
}

namespace {

const std::type_info& localClass() {
    struct Local {};
    return typeid(Box<Local>);
}

struct Key {
    const std::type_info& type;
    bool ownToItsUnit;
};

TEST(ProcessRegistry, OneObjectPerTypeAndUnnamedNamespacesApart) {
    EXPECT_EQ(&engine::processWide<Twin>(), &engine::processWide<Twin>());
    EXPECT_EQ(engine::processWide<Twin>().value, 1);
    EXPECT_EQ(*twinOfTheOtherUnit(), 2) << "a type of the same name in another unit is another";
    EXPECT_NE(twinOfTheOtherUnit(), &engine::processWide<Twin>().value);
}

TEST(ProcessRegistry, KeysAreTheTypeNameWithTheAddressOnlyForInternalLinkage) {
    const std::vector<Key> keys = {
        {typeid(Twin), true},          {typeid(Box<Twin>), true},
        {localClass(), true},          {localOfAStaticFunction(), true},
        {typeid(LEVEL10), false},      {typeid(XML2Parser), false},
        {typeid(Box<LEVEL10>), false}, {typeid(AtStage<Stage::second>), false},
        {typeid(Count<-5>), false},    {typeid(Box<int[12]>), false},
    };
    for (const auto& k : keys) {
        const std::string key = engine::ProcessRegistry::keyOf(k.type);
        if (k.ownToItsUnit) {
            EXPECT_EQ(key.rfind(std::string(k.type.name()) + "@", 0), 0u) << key;
        } else {
            EXPECT_EQ(key, k.type.name());
        }
    }
}

}  // namespace
