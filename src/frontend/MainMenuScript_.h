#pragma once
// The home screen of the menu scene: the coin balance every frame, the sound, music and control
// settings restored at scene start, the player's name and avatar, the exit dialog (the back key
// opens it too), the play transition into the garage, the settings panel and the outbound links.

#include <string>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/core/Object.h"
#include "services/GameSettings.h"

namespace cl {

class AudioSource;
class Label;
class Slider;

class MainMenuScript_ : public Behaviour {
    CL_COMPONENT(MainMenuScript_)
public:
    // --- fields, in the order the designers know them ---
    AudioClip Click;
    AudioClip MainMenuMusic;
    Ref<Label> EarningTxt;
    Ref<Slider> SoundSlider;
    Ref<Slider> MusicSlider;
    int CIndex = 0;
    int MIndex = 0;
    int SfIndex = 0;
    SceneObject ExitDialog;
    SceneObject SettingsPanel;
    SceneObject MainmenuPanel;
    SceneObject VehicleSelectionPanel;
    SceneObject MainmenuScript;
    SceneObject Vehicleselectionscript;
    SceneObject TouchControl;
    SceneObject SteeringControl;
    Ref<AudioSource> ButtonsSound;
    Ref<AudioSource> MusicSound;
    SceneObject AvatarPnl_;
    std::vector<SceneObject> AvatarSelectionProfile_;
    SceneObject fake_Loading_pnl_;
    Ref<Label> displayText;
    SceneObject DailyRewards_pnl_;
    SceneObject MusicButtonOn, MusicButtonOff, SoundButtonOn, SoundButtonOff;
    // The outbound links; only http and https addresses are opened. An empty PrivacyPolicyUrl
    // opens the privacy page shipped in the content folder.
    std::string MoreAppUrl;
    std::string RateUsUrl;
    std::string PrivacyPolicyUrl;
    std::string InhouseAdUrl;

    void AutoDetectGraphicSetting();
    void ExitButton();
    void ExitYes();
    void ExitNo();
    void PlayButton();
    void SettingBtn();
    void SettingOffBtn();
    void MoreAppButton();
    void RateUsButton();
    void PrivacyPolicyButton();
    void InhouseAd();
    void ClickSound();

    // --- settings panel ---
    void UpdateSound();
    void UpdateMusic();
    void ActivateSound_(bool status_);
    void ActivateMusic_(bool status_);
    void SelectGraphics_(int QualityNumber_);
    void GameControls(int CNum);
    void SettingSave();

    TimedSequence CloseFakePnl_();
    TimedSequence PlayButtonCalled_();
    TimedSequence MainMenuEffect_();

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void restoreSound();
    void restoreMusic();
    void applyControlScheme();
    settings::Panel settingsPanel() const;
    void showAvatar();
    void openLink(const std::string& url, const char* which);
};

}  // namespace cl
