#include "frontend/FrontendTypes.h"

#include "frontend/GameOverScript_.h"
#include "frontend/LevelSelectionScript_.h"
#include "frontend/MainMenuScript_.h"
#include "frontend/ModeSelectionScript_.h"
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

void registerMenuTypes(TypeRegistry& r) {
    r.add<SplashScript_>("SplashScript_").field("progressBar", &SplashScript_::progressBar)
        .op("LoadScene", &SplashScript_::LoadScene);
    r.add<SceneLoad>("SceneLoad");

    using M = MainMenuScript_;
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
        .field("AvatarSelectionProfile_", &M::AvatarSelectionProfile_)
        .field("fake_Loading_pnl_", &M::fake_Loading_pnl_)
        .field("displayText", &M::displayText)
        .field("DailyRewards_pnl_", &M::DailyRewards_pnl_)
        .field("MoreAppUrl", &M::MoreAppUrl)
        .field("RateUsUrl", &M::RateUsUrl)
        .field("PrivacyPolicyUrl", &M::PrivacyPolicyUrl)
        .field("InhouseAdUrl", &M::InhouseAdUrl)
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
        .op("ClickSound", &M::ClickSound);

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
    r.add<GarageCameraHandler>("GarageCameraHandler")
        .field("controller_", &GarageCameraHandler::controller_)
        .field("ingarage_", &GarageCameraHandler::ingarage_)
        .op("OnCameraAnimationDone_", &GarageCameraHandler::OnCameraAnimationDone_);

    using S = ModeSelectionScript_;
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

void registerFrontendTypes(TypeRegistry& r) {
    registerMenuTypes(r);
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
}

}  // namespace cl
