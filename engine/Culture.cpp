/*
 * Holds one process-wide current culture, which setCurrent overwrites in place, so a reference
 * taken from current() shows later changes.
 */
#include "engine/Culture.h"

namespace engine {
namespace {
Culture& currentCulture() {
    static Culture culture;
    return culture;
}
}  // namespace

const Culture& Culture::invariant() {
    static const Culture culture;
    return culture;
}

const Culture& Culture::current() {
    return currentCulture();
}
void Culture::setCurrent(const Culture& culture) {
    currentCulture() = culture;
}

}  // namespace engine
