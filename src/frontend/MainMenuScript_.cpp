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
#include "platform/vehicle/VehicleService.h"
#include "services/AdService.h"
#include "services/AnalyticsEvents.h"
#include "services/NetworkGuard.h"
#include "state/GameManager.h"

namespace cl {

// Runs as the scene's objects come into being, before the scene-start sequence.
void MainMenuScript_::awake() { AutoDetectGraphicSetting(); }

void MainMenuScript_::AutoDetectGraphicSetting() {
    Device& d = engine().service<Device>();
    int mb = d.systemMemoryMB();
    // An unreadable size counts as a small device.
    d.setQualityLevel(mb <= 4096 ? 0 : mb <= 6144 ? 2 : 3);
}

void MainMenuScript_::start() {
    Engine& e = engine();
    e.time().timeScale = 1.0f;
    Device& d = e.service<Device>();
    d.setTargetFrameRate(60);
    e.service<AudioSystem>().setMasterVolume(1.0f);
    d.setSleepTimeout(sleep_timeout::NeverSleep);
    restoreSound();
    restoreMusic();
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

void MainMenuScript_::restoreSound() {
    SaveStore& s = engine().service<SaveStore>();
    int turned = s.ReadInt("VolumeTurned");
    if (turned == 1) {
        if (ButtonsSound) ButtonsSound->pause();
    } else if (turned == 0 && SoundSlider) {
        float fallback = ButtonsSound ? ButtonsSound->volume : SoundSlider->value;
        SoundSlider->value = s.ReadFloat("SoundVolume", fallback);
    }
}

void MainMenuScript_::restoreMusic() {
    SaveStore& s = engine().service<SaveStore>();
    int turned = s.ReadInt("MusicTurned");
    if (turned == 1) {
        if (MusicSound) MusicSound->pause();
    } else if (turned == 0) {
        if (MusicSound) {
            MusicSound->clip = MainMenuMusic;
            MusicSound->play();
        }
        if (MusicSlider) {
            float fallback = MusicSound ? MusicSound->volume : MusicSlider->value;
            MusicSlider->value = s.ReadFloat("MusicVolume", fallback);
        }
    }
}

// The menu always starts on the steering wheel: the key is written before it is read back.
void MainMenuScript_::applyControlScheme() {
    SaveStore& s = engine().service<SaveStore>();
    s.WriteInt("ControlIndex", 1);
    CIndex = s.ReadInt("ControlIndex");
    VehicleService& v = engine().service<VehicleService>();
    if (CIndex == 0) {
        v.setControlScheme(ControlScheme::TouchButtons);
        setShownIfSet(TouchControl, true);
        setShownIfSet(SteeringControl, false);
    } else if (CIndex == 1) {
        v.setControlScheme(ControlScheme::SteeringWheel);
        setShownIfSet(TouchControl, false);
        setShownIfSet(SteeringControl, true);
    }
}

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
    // The device's back key: held, it keeps the dialog up; nothing else happens on this path.
    if (input().key(Key::Escape)) setShownIfSet(ExitDialog, true);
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

void MainMenuScript_::SettingOffBtn() {
    ClickSound();
    setShownIfSet(SettingsPanel, false);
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
void MainMenuScript_::PrivacyPolicyButton() { openLink(PrivacyPolicyUrl, "PrivacyPolicyButton"); }
void MainMenuScript_::InhouseAd() { openLink(InhouseAdUrl, "InhouseAd"); }

}  // namespace cl
