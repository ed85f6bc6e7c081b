#pragma once
// The pedestrian crossing that the bus's "CharWalk" hold-up starts; it only publishes itself.

#include "level/LevelServices.h"
#include "platform/core/Object.h"

namespace cl {

class CharWalk : public Behaviour {
    CL_COMPONENT(CharWalk)
public:
    SceneObject Char;  // carries a path follower with its path set in the scene
    static Ref<CharWalk>& instance(Engine& engine) { return instanceSlot<CharWalk>(engine); }

protected:
    void awake() override { instance(engine()) = this; }
};

}  // namespace cl
