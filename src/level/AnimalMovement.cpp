/*
 * Disables the object's own animation controller on awake; AnimalWalk then starts a timed sequence
 * that enables it and switches e_walk on and off around the walk.
 */
#include "level/AnimalMovement.h"

#include "level/LevelServices.h"

#include "platform/core/Engine.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"

namespace cl {


void AnimalMovement::awake() {
    instance(engine()) = this;
    if (auto* anim = object().getComponent<AnimationController>()) anim->setEnabled(false);
}

void AnimalMovement::AnimalWalk() { startSequence(walk()); }

TimedSequence AnimalMovement::walk() {
    // Counted from the call, e_walk goes to 1 at 1.0 s and back to 0 at 9.5 s, when the growl
    // plays. References are tested after each wait, as they may have gone meanwhile.
    co_await waitSeconds(1.0f);
    if (auto* anim = object().getComponent<AnimationController>()) anim->setEnabled(true);
    if (AnimalMove) AnimalMove->setInteger("e_walk", 1);
    co_await waitSeconds(8.5f);
    if (AnimalMove) AnimalMove->setInteger("e_walk", 0);
    if (AnimalGrowl_AS_) AnimalGrowl_AS_->play();
}


}  // namespace cl
