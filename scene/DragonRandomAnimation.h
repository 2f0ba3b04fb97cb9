#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/view/Animator.h"

// Fires its animator's trigger "sick" by chance: two draws in eleven.
class DragonRandomAnimation : public engine::Component {
public:
    DragonRandomAnimation() = default;

    // Throws a missing-object error when the draw fires and the object has no animator.
    void SwitchAnimation();

protected:
    void start() override;

private:
    engine::Ref<engine::Animator> _animator;
};
