// Main menu: the settings panel's operations. The logic is shared with the level's panels
// (services/GameSettings); the menu adds its click, its panel and its banners.
#include "frontend/MainMenuScript_.h"
#include "frontend/Panels.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/ui/Controls.h"
#include "services/AdService.h"

namespace cl {

settings::Panel MainMenuScript_::settingsPanel() const {
    return {SoundSlider.get(), MusicSlider.get(), SoundButtonOn, SoundButtonOff, MusicButtonOn, MusicButtonOff,
            TouchControl, SteeringControl, MusicSound.get()};
}

void MainMenuScript_::UpdateSound() {
    if (SoundSlider) settings::setSoundVolume(engine(), SoundSlider->value);
}

void MainMenuScript_::UpdateMusic() {
    if (MusicSlider) settings::setMusicVolume(engine(), MusicSlider->value);
}

void MainMenuScript_::ActivateSound_(bool status_) {
    settings::activateSound(engine(), settingsPanel(), status_);
}

void MainMenuScript_::ActivateMusic_(bool status_) {
    // A menu that started with music off has no clip on its player yet.
    if (status_ && MusicSound && MusicSound->clip.empty()) MusicSound->clip = MainMenuMusic;
    settings::activateMusic(engine(), settingsPanel(), status_);
}

void MainMenuScript_::SelectGraphics_(int QualityNumber_) {
    settings::chooseQuality(engine(), QualityNumber_);
}

void MainMenuScript_::GameControls(int CNum) {
    CIndex = CNum;
    ClickSound();
    settings::chooseScheme(engine(), settingsPanel(), CIndex);
}

void MainMenuScript_::SettingSave() {
    ClickSound();
    settings::saveVolumes(engine());
    setShownIfSet(SettingsPanel, false);
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(0);
    setShownIfSet(fake_Loading_pnl_, true);
    startSequence(CloseFakePnl_());
}

}  // namespace cl
