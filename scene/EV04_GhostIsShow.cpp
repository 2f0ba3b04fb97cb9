/*
 * Hides the object by comparing its number with the single number saved in the preferences.
 */
#include "scene/EV04_GhostIsShow.h"

#include "engine/Preferences.h"
#include "engine/SceneObject.h"

namespace {
// The key is kept as saved preferences hold it.
constexpr const char* kShownGhost = "GhostSHow";
}  // namespace

void EV04_GhostIsShow::start() {
    auto& prefs = engine::Preferences::current();
    // With 3 saved, ghosts 1 to 3 hide and 4 stays; with no key saved, even ghost 0 stays.
    if (prefs.hasKey(kShownGhost) && prefs.getInt(kShownGhost) >= ghostID) {
        sceneObject().setActive(false);
    }
}

void EV04_GhostIsShow::SaveShowGhost() {
    engine::Preferences::current().setInt(kShownGhost, ghostID);
    sceneObject().setActive(false);
}
