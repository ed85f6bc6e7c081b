#pragma once
// The gameplay scene's small companion: one per scene, asks for 60 frames per second and starts
// the first-time intro cut scene of the mode when it is due.

#include "platform/core/Object.h"
#include "level/LevelServices.h"

namespace cl {

class LevelManager : public Behaviour {
    CL_COMPONENT(LevelManager)
public:
    static Ref<LevelManager>& instance(Engine& engine) { return instanceSlot<LevelManager>(engine); }
    SceneObject StartEngineBtn_;
    SceneObject StartCinematics_Template_;

    // Creates the intro object when the mode's intro has not been seen yet.
    void IntroCheck();

protected:
    void awake() override;
    void start() override;
};

}  // namespace cl
