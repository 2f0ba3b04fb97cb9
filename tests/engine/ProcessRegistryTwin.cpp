// A second translation unit with a type of the same name in its own unnamed namespace.
#include "engine/ProcessRegistry.h"

namespace {
struct Twin {
    int value = 2;
};
}  // namespace

int* twinOfTheOtherUnit() {
    return &engine::processWide<Twin>().value;
}
