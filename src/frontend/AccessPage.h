#pragma once
// The settings for playing at one's own size and pace: how big everything on screen is (the UI
// scale slider, applied to every screen as it moves) and assisted driving (the bus keeps a
// steady speed and brakes by itself; the player only steers). Both are kept in the saved state.

#include "platform/core/Object.h"

namespace cl {

class Label;
class Slider;

class AccessPage : public Behaviour {
    CL_COMPONENT(AccessPage)
public:
    Ref<Slider> UiScaleSlider;  // 0.75..1.5
    Ref<Label> UiScaleText;     // the scale in force, as a percentage
    SceneObject AssistOn;       // the switch's faces: on (a press turns it off) and off
    SceneObject AssistOff;

    void UpdateUiScale();              // the slider moved
    void ActivateAssist_(bool status_);

protected:
    // Each time the page is shown: what is stored (another screen may have changed it).
    void onShown() override;

private:
    void showScale(float scale);
    void showAssist(bool on);
};

}  // namespace cl
