/*
 * Hands the pause panel's widgets to the settings functions, which load, apply and store the
 * values. Each handler changes one setting and then goes through SettingSave for the click and the
 * save.
 */
#include "level/PausePnlSettings.h"

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Controls.h"

namespace cl {

settings::Panel PausePnlSettings::panel() const {
    settings::Panel p;
    p.sound = SoundSlider.get();
    p.music = MusicSlider.get();
    p.touch = TouchControl;
    p.steering = SteeringControl;
    return p;
}

// The sliders show the stored volumes, whether sound and music are on or off; showing them saves
// nothing and plays no click.
void PausePnlSettings::start() {
    settings::restoreAudio(engine(), panel());
    settings::applyScheme(engine(), panel(), settings::schemeInUse(engine()));
}

void PausePnlSettings::UpdateSound() {
    // Without a slider the volume stays as it was, but the click and the save still happen.
    if (SoundSlider) settings::setSoundVolume(engine(), SoundSlider->value);
    SettingSave();
}

void PausePnlSettings::UpdateMusic() {
    if (MusicSlider) settings::setMusicVolume(engine(), MusicSlider->value);
    SettingSave();
}

void PausePnlSettings::GameControls(int CNum) {
    // Holds the last scheme chosen here; start does not update it from the scheme in use.
    CIndex = CNum;
    settings::chooseScheme(engine(), panel(), CIndex);
    SettingSave();
}

void PausePnlSettings::SettingSave() {
    // A missing audio source costs only the click, not the save.
    if (auto* src = object().getComponent<AudioSource>())
        src->playOneShot(Click);
    else
        log::warn(str("PausePnlSettings: no audio source on ", object().path(), " for the click"));
    settings::saveVolumes(engine());
}

}  // namespace cl
