#pragma once
// The animal crossing that the bus's "AnimalWalk" hold-up plays: the animal stands frozen until
// called, walks for 8.5 s, then stops and growls.

#include "platform/core/Object.h"

namespace cl {

class AnimationController;
class AudioSource;

class AnimalMovement : public Behaviour {
    CL_COMPONENT(AnimalMovement)
public:
    Ref<AnimationController> AnimalMove;
    static Ref<AnimalMovement> instance;
    Ref<AudioSource> AnimalGrowl_AS_;

    void AnimalWalk();

protected:
    void onDestroy() override;
    void awake() override;

private:
    TimedSequence walk();
};

}  // namespace cl
