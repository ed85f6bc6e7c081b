#pragma once
// The settings part of the pause panel: the two volume sliders and the control scheme. Every
// change is saved at once, with a click.

#include "platform/content/Asset.h"
#include "platform/core/Object.h"
#include "services/GameSettings.h"

namespace cl {

class AudioSource;
class Slider;

class PausePnlSettings : public Behaviour {
    CL_COMPONENT(PausePnlSettings)
public:
    Ref<Slider> SoundSlider;
    Ref<Slider> MusicSlider;
    Ref<AudioSource> ButtonsSound;
    Ref<AudioSource> MusicSound;
    int CIndex = 0;
    int MIndex = 0, SfIndex = 0;  // nothing reads them
    AudioClip Click;
    // The markers of the scheme in use; unset, the pause panel shows none.
    SceneObject TouchControl, SteeringControl;

    void UpdateSound();
    void UpdateMusic();
    void GameControls(int CNum);
    void SettingSave();

protected:
    void start() override;

private:
    settings::Panel panel() const;
};

}  // namespace cl
