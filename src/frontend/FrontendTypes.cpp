#include "frontend/FrontendTypes.h"

#include "frontend/GameOverScript_.h"
#include "platform/audio/Audio.h"
#include "platform/content/TypeRegistry.h"
#include "platform/ui/Widgets.h"

namespace cl {

void registerFrontendTypes(TypeRegistry& r) {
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
        .op("AfterComplete", &G::AfterComplete)
        .op("AfterFail", &G::AfterFail)
        .op("ClickSound", &G::ClickSound)
        // Bindable, and do nothing: AfterComplete and AfterFail play the results sounds.
        .op("LevelCompleteSounds", &G::LevelCompleteSounds)
        .op("LevelFailedSounds", &G::LevelFailedSounds);
}

}  // namespace cl
