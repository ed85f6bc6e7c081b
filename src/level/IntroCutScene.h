#pragma once
// The first-time intro of a mode, on the object copied from LevelManager's
// StartCinematics_Template_. Its skip button and its own end both call the mode's end operation;
// the intro then leaves a loading panel up for 3 s, asks for an interstitial and removes itself.
// In town it hands over to the level's opening cinematic.

#include "platform/core/Object.h"
#include "platform/core/TimedSequence.h"

namespace cl {

class IntroCutScene : public Behaviour {
    CL_COMPONENT(IntroCutScene)
public:
    SceneObject CutSceneObject_;        // removed when the intro is over (normally the intro itself)
    SceneObject CutSceneObject_Child_;  // what shows; hidden at once when the city intro ends
    // The shown city level's handler, found when the intro starts (city mode only). Held by its
    // base type and called by operation name, so the intro does not depend on the city's code.
    Ref<Component> levelHandler_;
    SceneObject Loading_pnl_;

    void SkipOrEndCutScene_();
    void SkipOrEndCutScene_City_();

protected:
    void awake() override;

private:
    TimedSequence ShowAdOnSkip_OffRoad_();
    TimedSequence ShowAdOnSkip_City_();
};

}  // namespace cl
