/*
 * Gives the front end's components their names in the type registry, so that content can set their
 * fields and bind their operations by string. registerFrontendTypes() is the way in: it runs the
 * menu registrations, then those for profile pictures and daily rewards, and then adds the results
 * screen, sharing and the settings pages itself. Each chain starts with add<T>() and its type
 * name, then pairs strings with member pointers. No component is created here, and the registry
 * passed in is the only thing changed.
 */
#include "frontend/FrontendTypes.h"

#include "frontend/DailyRewardsInterface.h"
#include "frontend/GameOverScript_.h"
#include "frontend/LevelSelectionScript_.h"
#include "frontend/MainMenuScript_.h"
#include "frontend/ModeSelectionScript_.h"
#include "frontend/KeysPage.h"
#include "frontend/PrivacyPage.h"
#include "frontend/AccessPage.h"
#include "frontend/ProfilePictures.h"
#include "frontend/KeyHelpText.h"
#include "frontend/QualityMarkers.h"
#include "frontend/SettingsPnlHandler.h"
#include "frontend/Sharing.h"
#include "frontend/SplashScript_.h"
#include "frontend/VehicleSelectionScript_.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Effects.h"
#include "platform/audio/Audio.h"
#include "platform/content/TypeRegistry.h"
#include "platform/ui/Widgets.h"

namespace cl {

namespace {

// Covers the screens from splash to level selection, and is reached only through
// registerFrontendTypes(). The compiler checks each member pointer but not the string beside it: a
// misspelt string still builds and simply registers a different name. When adding a member,
// compare the two by eye.
void registerMenuTypes(TypeRegistry& r) {
    // The strings are scoped by the type they are added to. progressBar and LoadScene appear again
    // under LevelSelectionScript_, where they reach that class's own members.
    r.add<SplashScript_>("SplashScript_").field("progressBar", &SplashScript_::progressBar)
        .op("LoadScene", &SplashScript_::LoadScene);
    // Registered by name alone: it offers content no field to set and no operation to bind.
    r.add<SceneLoad>("SceneLoad");

    using M = MainMenuScript_;
    // OnAvatarPnl_Open_ has two kinds of user: content can bind it by name, and the daily-rewards
    // window calls it directly when no avatar has been stored yet. A change to what it does or to
    // its parameters has to suit both. The web addresses are fields as well, so they can be set in
    // content and not only in code. Underscores and capitals are part of the registered names and
    // follow the members exactly.
    r.add<M>("MainMenuScript_")
        .field("Click", &M::Click)
        .field("MainMenuMusic", &M::MainMenuMusic)
        .field("EarningTxt", &M::EarningTxt)
        .field("SoundSlider", &M::SoundSlider)
        .field("MusicSlider", &M::MusicSlider)
        .field("ExitDialog", &M::ExitDialog)
        .field("SettingsPanel", &M::SettingsPanel)
        .field("MainmenuPanel", &M::MainmenuPanel)
        .field("VehicleSelectionPanel", &M::VehicleSelectionPanel)
        .field("MainmenuScript", &M::MainmenuScript)
        .field("Vehicleselectionscript", &M::Vehicleselectionscript)
        .field("TouchControl", &M::TouchControl)
        .field("SteeringControl", &M::SteeringControl)
        .field("ButtonsSound", &M::ButtonsSound)
        .field("MusicSound", &M::MusicSound)
        .field("AvatarPnl_", &M::AvatarPnl_)
        .field("AvatarSelectionButton_HighLight_", &M::AvatarSelectionButton_HighLight_)
        .field("AvatarSelectionProfile_", &M::AvatarSelectionProfile_)
        .field("fake_Loading_pnl_", &M::fake_Loading_pnl_)
        .field("FlagSelection_pnl_", &M::FlagSelection_pnl_)
        .field("FlagSelection_Button_HighLight_", &M::FlagSelection_Button_HighLight_)
        .field("FlagSelectionProfile_", &M::FlagSelectionProfile_)
        .field("GenderButtons_", &M::GenderButtons_)
        .field("inputField", &M::inputField)
        .field("displayText", &M::displayText)
        .field("DailyRewards_pnl_", &M::DailyRewards_pnl_)
        .field("rewardCounter_", &M::rewardCounter_)
        .field("myButton", &M::myButton)
        .field("MoreAppUrl", &M::MoreAppUrl)
        .field("RateUsUrl", &M::RateUsUrl)
        .field("PrivacyPolicyUrl", &M::PrivacyPolicyUrl)
        .field("InhouseAdUrl", &M::InhouseAdUrl)
        .field("MusicButtonOn", &M::MusicButtonOn)
        .field("MusicButtonOff", &M::MusicButtonOff)
        .field("SoundButtonOn", &M::SoundButtonOn)
        .field("SoundButtonOff", &M::SoundButtonOff)
        .op("ExitButton", &M::ExitButton)
        .op("ExitYes", &M::ExitYes)
        .op("ExitNo", &M::ExitNo)
        .op("PlayButton", &M::PlayButton)
        .op("SettingBtn", &M::SettingBtn)
        .op("SettingOffBtn", &M::SettingOffBtn)
        .op("MoreAppButton", &M::MoreAppButton)
        .op("RateUsButton", &M::RateUsButton)
        .op("PrivacyPolicyButton", &M::PrivacyPolicyButton)
        .op("InhouseAd", &M::InhouseAd)
        .op("ClickSound", &M::ClickSound)
        .op("OnAvatarPnl_Open_", &M::OnAvatarPnl_Open_)
        .op("AvatarSelected_", &M::AvatarSelected_)
        .op("Gender_Buttons_", &M::Gender_Buttons_)
        .op("FinalDataSave_", &M::FinalDataSave_)
        .op("OnFlagSelect_Pnl_Open_", &M::OnFlagSelect_Pnl_Open_)
        .op("OnFlag_Selected_", &M::OnFlag_Selected_)
        .op("FinalDataSave_Flag_", &M::FinalDataSave_Flag_)
        .op("SaveInput", &M::SaveInput)
        .op("LoadInput", &M::LoadInput)
        .op("GetFreeCoins_1000_", &M::GetFreeCoins_1000_)
        .op("GiveReward_", &M::GiveReward_)
        .op("OnButtonPressed", &M::OnButtonPressed)
        .op("Activate_Daily_Rewards_", &M::Activate_Daily_Rewards_)
        .op("UpdateSound", &M::UpdateSound)
        .op("UpdateMusic", &M::UpdateMusic)
        .op("ActivateSound_", &M::ActivateSound_)
        .op("ActivateMusic_", &M::ActivateMusic_)
        .op("SelectGraphics_", &M::SelectGraphics_)
        .op("GameControls", &M::GameControls)
        .op("SettingSave", &M::SettingSave);

    // The string is what ties content to a member, so dropping an entry takes that name away from
    // content that sets it, even where no code reads the value.
    r.add<SettingsPnlHandler>("SettingsPnlHandler")
        .field("PnlButtons_", &SettingsPnlHandler::PnlButtons_)
        .field("SettingsBtn_", &SettingsPnlHandler::SettingsBtn_)  // the page buttons; nothing reads them
        .op("SelectPnl_", &SettingsPnlHandler::SelectPnl_);
    // Only data is offered here; with no operation registered, a button cannot be bound to this
    // component by name.
    r.add<QualityMarkers>("QualityMarkers").field("markers", &QualityMarkers::markers);
    // Template is the single setting, and its capital letter belongs to the registered name. Like
    // the markers above, it comes with no operation.
    r.add<KeyHelpText>("KeyHelpText").field("Template", &KeyHelpText::Template);

    using V = VehicleSelectionScript_;
    // mainCamera, isLocked and the instance are found or worked out by the controller itself.
    r.add<V>("VehicleSelectionScript_")
        .field("click", &V::click)
        .field("clickEngine_", &V::clickEngine_)
        .field("totalEarningTxt", &V::totalEarningTxt)
        .field("vehiclepricetxt", &V::vehiclepricetxt)
        .field("cameraOffset", &V::cameraOffset)
        .field("activeObjectIdx", &V::activeObjectIdx)
        .field("rightButton", &V::rightButton)
        .field("leftButton", &V::leftButton)
        .field("vehicleList", &V::vehicleList)
        .field("vehicles", &V::vehicles)
        .field("vehicleprice", &V::vehicleprice)
        .field("Vehicle2Price", &V::Vehicle2Price)
        .field("Vehicle3Price", &V::Vehicle3Price)
        .field("insuficientCash", &V::insuficientCash)
        .field("unlockDialog", &V::unlockDialog)
        .field("vehcicleselectionPanel", &V::vehcicleselectionPanel)
        .field("vehicleSelectionScript", &V::vehicleSelectionScript)
        .field("mainMenuPanel", &V::mainMenuPanel)
        .field("mainMenuScript", &V::mainMenuScript)
        .field("ModeSelectionPanel", &V::ModeSelectionPanel)
        .field("ModeSelectionScript", &V::ModeSelectionScript)
        .field("buyBtn", &V::buyBtn)
        .field("Selectbtn", &V::Selectbtn)
        .field("transition", &V::transition)
        .field("transitionNext", &V::transitionNext)
        .field("PowerCar_img_", &V::PowerCar_img_)
        .field("EngineCar_img_", &V::EngineCar_img_)
        .field("BrakeCar_img_", &V::BrakeCar_img_)
        .field("Power", &V::Power)
        .field("Engine", &V::Engine)
        .field("BrakeRange", &V::BrakeRange)
        .field("busTitleTxt", &V::busTitleTxt)
        .field("busTitles", &V::busTitles)
        .op("LeftFun", &V::LeftFun)
        .op("RightFun", &V::RightFun)
        .op("NextBtnFun", &V::NextBtnFun)
        .op("BackButtonFun", &V::BackButtonFun)
        .op("UnlockYesFun", &V::UnlockYesFun)
        .op("UnlockNoBtn", &V::UnlockNoBtn)
        .op("showDialogs", &V::showDialogs)
        .op("unlockFunction", &V::unlockFunction);
    // Taking the address of a member here needs access to it, so controller_ and ingarage_ have to
    // stay reachable from this function despite the trailing underscore that private members carry
    // elsewhere. Making them private would stop this chain from compiling.
    r.add<GarageCameraHandler>("GarageCameraHandler")
        .field("controller_", &GarageCameraHandler::controller_)
        .field("ingarage_", &GarageCameraHandler::ingarage_)
        .op("OnCameraAnimationDone_", &GarageCameraHandler::OnCameraAnimationDone_);

    using S = ModeSelectionScript_;
    // Spellings such as VSelecionPanel are part of the contract with content. Renaming the C++
    // member alone is harmless once the pointer here is updated; changing the string means
    // changing the content that uses it too. The screens before and after this one are reached
    // through paired fields, a panel and a script for each, so a new neighbour needs both.
    r.add<S>("ModeSelectionScript_")
        .field("Click", &S::Click)
        .field("VSelecionPanel", &S::VSelecionPanel)
        .field("MSelectionPanel", &S::MSelectionPanel)
        .field("LSelectionPanel", &S::LSelectionPanel)
        .field("VScript", &S::VScript)
        .field("MScript", &S::MScript)
        .field("LScript", &S::LScript)
        .field("PickAndDropLvlPanel", &S::PickAndDropLvlPanel)
        .field("ParkingLvlPanel", &S::ParkingLvlPanel)
        .field("CityModePnl_", &S::CityModePnl_)
        .field("transition", &S::transition)
        .field("transitionNext", &S::transitionNext)
        .field("totalEarningTxt", &S::totalEarningTxt)
        .field("InhouseAdUrl", &S::InhouseAdUrl)
        .op("SelectMode", &S::SelectMode)
        .op("BackBtn", &S::BackBtn)
        .op("InhouseAd", &S::InhouseAd);

    using L = LevelSelectionScript_;
    // The three level totals are separate fields, one each for TotalLevels, TotalParkingLevels and
    // TotalLevelsCity, so changing one in content leaves the others as they are.
    // LevelSelectionPanel and Levelselectionscript differ in their capitals as well as their
    // endings, which is easy to get wrong when the names are typed in content.
    r.add<L>("LevelSelectionScript_")
        .field("progressBar", &L::progressBar)
        .field("Click", &L::Click)
        .field("ButtonsSound", &L::ButtonsSound)
        .field("TotalLevels", &L::TotalLevels)
        .field("TotalParkingLevels", &L::TotalParkingLevels)
        .field("TotalLevelsCity", &L::TotalLevelsCity)
        .field("LockPanel", &L::LockPanel)
        .field("LevelSelectionPanel", &L::LevelSelectionPanel)
        .field("PickAndDropLvlPanel", &L::PickAndDropLvlPanel)
        .field("CityLvlPanel", &L::CityLvlPanel)
        .field("ParkingLvlPanel", &L::ParkingLvlPanel)
        .field("ModePanel", &L::ModePanel)
        .field("Modescript", &L::Modescript)
        .field("Levelselectionscript", &L::Levelselectionscript)
        .field("AdvertisementPanel", &L::AdvertisementPanel)
        .field("LoadingPanel", &L::LoadingPanel)
        .field("totalEarningTxt", &L::totalEarningTxt)
        .op("CheckLocking", &L::CheckLocking)
        .op("LoadLevel", &L::LoadLevel)
        .op("BackBtn", &L::BackBtn)
        .op("ClickSound", &L::ClickSound)
        .op("LoadScene", &L::LoadScene);
}

}  // namespace

// The caller owns the registry and the same one is handed to each helper, so the names end up
// together in it. A new front-end component needs a chain of its own, here or in one of the
// helpers; writing the class is not enough to give it a name that content can use.
void registerFrontendTypes(TypeRegistry& r) {
    // The menu chains sit in a local helper, which also keeps their one-letter aliases out of this
    // function.
    registerMenuTypes(r);
    registerProfilePictureTypes(r);
    // Adds the Reward record, the calendar, its window, the day entry and the claim tally. That
    // registration sits beside the window's own code, so a new field on one of those types belongs
    // there and not in the chains below.
    registerDailyRewardsTypes(r);
    using G = GameOverScript_;
    // `async` is a load handle, not something a designer sets: it stays out of content.
    r.add<G>("GameOverScript_")
        .field("Click", &G::Click)
        .field("AfterLevelCompleteSound", &G::AfterLevelCompleteSound)
        .field("AfterLevelFailedSound", &G::AfterLevelFailedSound)
        .field("LevelComplete", &G::LevelComplete)
        .field("LevelFailed", &G::LevelFailed)
        .field("TimeUp", &G::TimeUp)
        .field("AdvertisementPanel", &G::AdvertisementPanel)
        .field("LoadingPanel", &G::LoadingPanel)
        .field("totalEarning", &G::totalEarning)
        .field("earning", &G::earning)
        .field("time", &G::time)
        .field("TotalEarning_txt_", &G::TotalEarning_txt_)
        .field("levelnocurrent", &G::levelnocurrent)  // nothing reads or writes it
        .field("starsLabel", &G::starsLabel)
        .field("starsNote", &G::starsNote)
        .field("failTitle", &G::failTitle)
        .field("failMessage", &G::failMessage)
        .field("timeUpTitle", &G::timeUpTitle)
        .field("timeUpMessage", &G::timeUpMessage)
        .field("failedTitle", &G::failedTitle)
        .field("failedMessage", &G::failedMessage)
        .field("cleanDriveNote", &G::cleanDriveNote)
        .field("slowNote", &G::slowNote)
        .field("hardStopsNote", &G::hardStopsNote)
        .field("knocksNote", &G::knocksNote)
        .op("NextBtnClick", &G::NextBtnClick)
        .op("Restart", &G::Restart)
        .op("Home", &G::Home)
        .op("WatchReplay", &G::WatchReplay)
        .op("AfterComplete", &G::AfterComplete)
        .op("AfterFail", &G::AfterFail)
        .op("ClickSound", &G::ClickSound)
        // Bindable, and do nothing: AfterComplete and AfterFail play the results sounds.
        .op("LevelCompleteSounds", &G::LevelCompleteSounds)
        .op("LevelFailedSounds", &G::LevelFailedSounds);

    // The two messages and the toast's duration are fields, so wording and timing can be adjusted
    // in content. Share is the only operation, and so the only thing a button can bind to here.
    r.add<ShareButton>("ShareButton")
        .field("levelResult", &ShareButton::levelResult)
        .field("Toast", &ShareButton::Toast)
        .field("ToastText", &ShareButton::ToastText)
        .field("toastSeconds", &ShareButton::toastSeconds)
        .field("copiedText", &ShareButton::copiedText)
        .field("failedText", &ShareButton::failedText)
        .op("Share", &ShareButton::Share);
    // Registration puts no confirmation in front of an operation: a control bound to DeleteEvents
    // calls it just as directly as one bound to OpenPolicy. Any question to the player has to come
    // from the handler or from the way the content is laid out.
    r.add<PrivacyPage>("PrivacyPage")
        .field("AllowedMarker", &PrivacyPage::AllowedMarker)
        .field("RefusedMarker", &PrivacyPage::RefusedMarker)
        .field("FolderText", &PrivacyPage::FolderText)
        .field("folderCaption", &PrivacyPage::folderCaption)
        .field("StatusText", &PrivacyPage::StatusText)
        .op("AllowEvents", &PrivacyPage::AllowEvents)
        .op("RefuseEvents", &PrivacyPage::RefuseEvents)
        .op("OpenDataFolder", &PrivacyPage::OpenDataFolder)
        .op("DeleteEvents", &PrivacyPage::DeleteEvents)
        .op("OpenPolicy", &PrivacyPage::OpenPolicy);
    // Keys and pad are kept apart throughout, with a label field and a rebind operation for each.
    // A control bound to RebindKey does not reach RebindPad, so a layout offering both needs both
    // bindings. ResetDefaults is a single operation with no separate version for either.
    r.add<KeysPage>("KeysPage")
        .field("KeyLabels", &KeysPage::KeyLabels)
        .field("PadLabels", &KeysPage::PadLabels)
        .field("StatusText", &KeysPage::StatusText)
        .field("waitingText", &KeysPage::waitingText)
        .op("RebindKey", &KeysPage::RebindKey)
        .op("RebindPad", &KeysPage::RebindPad)
        .op("ResetDefaults", &KeysPage::ResetDefaults);
    // Two marker fields, AssistOn and AssistOff, stand beside the single operation
    // ActivateAssist_; there is no separate operation for switching off, so both choices go
    // through that one name.
    r.add<AccessPage>("AccessPage")
        .field("UiScaleSlider", &AccessPage::UiScaleSlider)
        .field("UiScaleText", &AccessPage::UiScaleText)
        .field("AssistOn", &AccessPage::AssistOn)
        .field("AssistOff", &AccessPage::AssistOff)
        .op("UpdateUiScale", &AccessPage::UpdateUiScale)
        .op("ActivateAssist_", &AccessPage::ActivateAssist_);
    // Allow and Refuse are the only operations offered, so content has no third one, such as a
    // plain close, to bind. They are not the AllowEvents and RefuseEvents of PrivacyPage: a
    // binding has to use the name that belongs to the component it targets.
    r.add<ConsentDialog>("ConsentDialog")
        .field("Dialog", &ConsentDialog::Dialog)
        .op("Allow", &ConsentDialog::Allow)
        .op("Refuse", &ConsentDialog::Refuse);
}

}  // namespace cl
