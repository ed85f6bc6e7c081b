// Main menu: scene start, the per-frame balance and back key, the exit dialog, play, settings,
// links.
#include "frontend/MainMenuScript_.h"

#include "frontend/Panels.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"
#include "services/AdService.h"
#include "services/AnalyticsEvents.h"
#include "services/NetworkGuard.h"
#include "state/GameManager.h"

namespace cl {

// Runs as the scene's objects come into being, before the scene-start sequence.
void MainMenuScript_::awake() { AutoDetectGraphicSetting(); }

// The memory's choice only while the player has not chosen a quality by hand.
void MainMenuScript_::AutoDetectGraphicSetting() { settings::applyStartQuality(engine()); }

void MainMenuScript_::start() {
    Engine& e = engine();
    e.time().timeScale = 1.0f;
    Device& d = e.service<Device>();
    d.setTargetFrameRate(60);
    e.service<AudioSystem>().setMasterVolume(1.0f);
    d.setSleepTimeout(sleep_timeout::NeverSleep);
    restoreSound();
    restoreMusic();
    settings::restoreAudio(e, settingsPanel());
    applyControlScheme();
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(0);
    SaveStore& s = e.service<SaveStore>();
    const std::string& nameKey = GameManager::Instance(engine()).playerPrefKey;
    if (s.Contains(nameKey) && displayText) displayText->text = s.ReadString(nameKey);
    showAvatar();
    showFlag();
    if (hasNetwork(e)) AnalyticsEvents::MainMenu(engine());
    CheckButtonState();
}

// The mixer, the sliders and the faces follow the stored settings (settings::restoreAudio); the
// menu's own sources are paused or started here.
void MainMenuScript_::restoreSound() {
    if (engine().service<SaveStore>().ReadInt(settings::kSoundOff) == 1 && ButtonsSound) ButtonsSound->pause();
}

void MainMenuScript_::restoreMusic() {
    int turned = engine().service<SaveStore>().ReadInt(settings::kMusicOff);
    if (turned == 1) {
        if (MusicSound) MusicSound->pause();
    } else if (turned == 0 && MusicSound) {
        MusicSound->clip = MainMenuMusic;
        MusicSound->play();
    }
}

// The scheme the player chose, as stored; the key is not written here.
void MainMenuScript_::applyControlScheme() { CIndex = settings::applyStoredScheme(engine(), settingsPanel()); }

void MainMenuScript_::showAvatar() {
    for (const SceneObject& o : AvatarSelectionProfile_) setShownIfSet(o, false);
    if (AvatarSelectionProfile_.empty()) return;
    int chosen = engine().service<SaveStore>().ReadInt(GameManager::Instance(engine()).AvatarSelected_);
    if (chosen < 0 || chosen >= static_cast<int>(AvatarSelectionProfile_.size())) {
        log::error(str("MainMenuScript_: stored avatar ", chosen, " is outside the ", AvatarSelectionProfile_.size(),
                       " avatars; avatar 0 shown"));
        chosen = 0;
    }
    setShownIfSet(AvatarSelectionProfile_[chosen], true);
}

void MainMenuScript_::update() {
    SaveStore& s = engine().service<SaveStore>();
    if (EarningTxt) EarningTxt->text = "$" + std::to_string(s.ReadInt("TotalEarning"));
    // The device's back key (or the pad's B): held, it keeps the dialog up; nothing else happens
    // on this path.
    if (input().key(Key::Escape) || input().padButton(PadButton::B)) setShownIfSet(ExitDialog, true);
}

void MainMenuScript_::ClickSound() {
    if (auto* src = object().getComponent<AudioSource>())
        src->playOneShot(Click);
    else
        log::warn(str("MainMenuScript_: no audio source on ", object().path(), " for the click"));
}

// --- exit dialog ----------------------------------------------------------------------------------

void MainMenuScript_::ExitButton() {
    ClickSound();
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(1);
    a.ShowBanner(2);
    setShownIfSet(ExitDialog, true);
}

void MainMenuScript_::ExitYes() {
    ClickSound();
    engine().service<Device>().quit();
}

void MainMenuScript_::ExitNo() {
    ClickSound();
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(0);
    setShownIfSet(fake_Loading_pnl_, true);
    startSequence(CloseFakePnl_());
    setShownIfSet(ExitDialog, false);
}

TimedSequence MainMenuScript_::CloseFakePnl_() {
    co_await waitSeconds(1.0f);
    ads(*this).ShowInterstitial();
    setShownIfSet(fake_Loading_pnl_, false);
}

// --- play -----------------------------------------------------------------------------------------

void MainMenuScript_::PlayButton() {
    setShownIfSet(fake_Loading_pnl_, true);
    startSequence(PlayButtonCalled_());
}

TimedSequence MainMenuScript_::PlayButtonCalled_() {
    co_await waitSeconds(2.0f);
    ads(*this).ShowInterstitial();
    setShownIfSet(fake_Loading_pnl_, false);
    startSequence(MainMenuEffect_());
}

TimedSequence MainMenuScript_::MainMenuEffect_() {
    setShownIfSet(VehicleSelectionPanel, true);
    co_await waitSeconds(0.5f);
    setShownIfSet(MainmenuPanel, false);
    setShownIfSet(MainmenuScript, false);  // this sequence's own host: the step still runs to its end
    setShownIfSet(Vehicleselectionscript, true);
}

// --- settings panel ---------------------------------------------------------------------------------

void MainMenuScript_::SettingBtn() {
    ClickSound();
    setShownIfSet(SettingsPanel, true);
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(1);
    a.ShowBanner(2);
}

// Closed without saving: volumes moved since the last save go back to the saved ones. The
// switches, the scheme and the quality were kept as they were chosen.
void MainMenuScript_::SettingOffBtn() {
    ClickSound();
    setShownIfSet(SettingsPanel, false);
    settings::restoreAudio(engine(), settingsPanel());
}

// --- links ------------------------------------------------------------------------------------------

void MainMenuScript_::openLink(const std::string& url, const char* which) {
    ClickSound();
    if (url.empty()) {
        log::warn(str("MainMenuScript_: no address set for ", which));
        return;
    }
    engine().service<Device>().openUrl(url);
}

void MainMenuScript_::MoreAppButton() { openLink(MoreAppUrl, "MoreAppButton"); }
void MainMenuScript_::RateUsButton() { openLink(RateUsUrl, "RateUsButton"); }
// No address set: the privacy policy the game ships, opened from the content folder.
void MainMenuScript_::PrivacyPolicyButton() {
    openLink(PrivacyPolicyUrl.empty() ? engine().service<Device>().localPageUrl() : PrivacyPolicyUrl,
             "PrivacyPolicyButton");
}
void MainMenuScript_::InhouseAd() { openLink(InhouseAdUrl, "InhouseAd"); }

}  // namespace cl
