// Level controller: the level's settings panel. The logic is shared with the menu and the pause
// panel (services/GameSettings); the level adds its click and its banner.
#include "level/GamePlayScript_.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Controls.h"
#include "services/AdService.h"

namespace cl {

settings::Panel GamePlayScript_::settingsPanel() const {
    return {SoundSlider.get(), MusicSlider.get(), SoundButtonOn, SoundButtonOff, MusicButtonOn, MusicButtonOff,
            TouchControl, SteeringControl, MusicSound.get()};
}

void GamePlayScript_::UpdateSound() {
    if (SoundSlider) settings::setSoundVolume(engine(), SoundSlider->value);
}

void GamePlayScript_::UpdateMusic() {
    if (MusicSlider) settings::setMusicVolume(engine(), MusicSlider->value);
}

void GamePlayScript_::ActivateSound_(bool status_) { settings::activateSound(engine(), settingsPanel(), status_); }
void GamePlayScript_::ActivateMusic_(bool status_) { settings::activateMusic(engine(), settingsPanel(), status_); }
void GamePlayScript_::SelectGraphics_(int QualityNumber_) { settings::chooseQuality(engine(), QualityNumber_); }

void GamePlayScript_::GameControls(int CNum) {
    CIndex = CNum;
    ClickSound();
    settings::chooseScheme(engine(), settingsPanel(), CIndex);
}

// Closing the panel is the panel's own button's business.
void GamePlayScript_::SettingSave() {
    ClickSound();
    settings::saveVolumes(engine());
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(0);
}

}  // namespace cl
