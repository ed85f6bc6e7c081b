#pragma once
// The animal crossing that the bus's "AnimalWalk" hold-up plays: the animal stands frozen until
// called, walks for 8.5 s, then stops and growls.

#include "platform/core/Object.h"
#include "level/LevelServices.h"

namespace cl {

class AnimationController;
class AudioSource;

class AnimalMovement : public Behaviour {
    CL_COMPONENT(AnimalMovement)
public:
    Ref<AnimationController> AnimalMove;
    static Ref<AnimalMovement>& instance(Engine& engine) { return instanceSlot<AnimalMovement>(engine); }
    Ref<AudioSource> AnimalGrowl_AS_;

    void AnimalWalk();

protected:
    void awake() override;

private:
    TimedSequence walk();
};

}  // namespace cl
