#pragma once
// The home screen of the menu scene: the coin balance every frame, the sound, music and control
// settings restored at scene start, the player's name and avatar, the exit dialog (the back key
// opens it too), the play transition into the garage, the settings panel and the outbound links;
// the profile panels, the free-coins button and the daily-rewards panel (MainMenuProfile.cpp,
// MainMenuFreeCoins.cpp).

#include <optional>
#include <string>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/core/Object.h"
#include "services/GameSettings.h"

namespace cl {

class AudioSource;
class Button;
class InputField;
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
    std::vector<SceneObject> AvatarSelectionButton_HighLight_;
    std::vector<SceneObject> AvatarSelectionProfile_;
    SceneObject fake_Loading_pnl_;
    SceneObject FlagSelection_pnl_;
    std::vector<SceneObject> FlagSelection_Button_HighLight_;
    std::vector<SceneObject> FlagSelectionProfile_;
    std::vector<SceneObject> GenderButtons_;  // not read by any operation
    Ref<InputField> inputField;
    Ref<Label> displayText;
    SceneObject DailyRewards_pnl_;
    SceneObject MusicButtonOn, MusicButtonOff, SoundButtonOn, SoundButtonOff;
    int rewardCounter_ = 0;  // free-coins presses since the last cooldown, this load of the scene
    Ref<Button> myButton;    // the free-coins button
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

    // --- the profile ---
    void OnAvatarPnl_Open_();
    void AvatarSelected_(int AvatarNumber_);
    void Gender_Buttons_(int Genderstatus);
    void FinalDataSave_();
    void OnFlagSelect_Pnl_Open_();
    void OnFlag_Selected_(int AvatarNumber_);
    void FinalDataSave_Flag_();
    void SaveInput();
    void LoadInput();

    // --- free coins ---
    void GetFreeCoins_1000_();
    void GiveReward_();
    void OnButtonPressed();

    // --- daily rewards ---
    void Activate_Daily_Rewards_(bool Status_);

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
    void showFlag();
    void openLink(const std::string& url, const char* which);

    TimedSequence NextSelectFlag_();
    TimedSequence AdOnDataCreat_();
    void CheckButtonState();
    double GetCurrentUnixTimestamp() const;

    std::string lastPressedKey = "LastPressedTime";
    double cooldownPeriod = 86400.0;
};

// Free-coins time stamps: seconds since 1970 as a C-locale decimal, whatever the device's
// language; nullopt for text that is not such a number.
std::string formatTimestamp(double seconds);
std::optional<double> parseTimestamp(const std::string& text);

}  // namespace cl
