/*
 * Looks up the animator once at start, then draws a number on each SwitchAnimation call.
 */
#include "scene/DragonRandomAnimation.h"

#include "engine/RandomSource.h"
#include "engine/SceneObject.h"

void DragonRandomAnimation::start() {
    _animator = sceneObject().getComponent<engine::Animator>();
}

void DragonRandomAnimation::SwitchAnimation() {
    const int r = engine::RandomSource::range(0, 11);
    // The draw is 0 to 10, so 9 and 10 fire.
    if (r >= 9) {
        _animator->setTrigger("sick");
    }
}
