// Level controller: pause, resume, restart and home. The countdown keeps running throughout; the
// level's sounds (the engine, the ambience, the radio) fall silent over the pause and come back
// where they were on resume.
#include "level/GamePlayScript_.h"
#include "level/LevelServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "services/AdService.h"
#include "services/AnalyticsEvents.h"
#include "services/NetworkGuard.h"
#include "state/GameManager.h"

namespace cl {

void GamePlayScript_::PauseClick() {
    // Before the click, which is the pause panel's own.
    if (auto* audio = engine().services().find<AudioSystem>()) audio->holdSounding();
    ClickSound();
    setShownIfSet(AllControlls, false);
    setBusKinematic(true);
    ads(*this).HideAllBanners();
    startSequence(LoadPause());
    if (hasNetwork(engine())) AnalyticsEvents::LevelPause(engine(), std::to_string(LevelIndex));
}

TimedSequence GamePlayScript_::LoadPause() {
    setShownIfSet(AdvertisementPanel, true);
    setShownIfSet(pauseDialog, true);
    co_await waitSeconds(2.0f);
    setShownIfSet(AdvertisementPanel, false);
    AdService& a = ads(*this);
    a.ShowInterstitial();
    a.ShowBanner(1);
    a.ShowBanner(2);
}

void GamePlayScript_::Resume() {
    ads(*this).HideAllBanners();
    ads(*this).ShowBanner(3);
    if (auto* audio = engine().services().find<AudioSystem>()) audio->releaseHeld();
    ClickSound();
    setBusKinematic(false);
    setShownIfSet(AllControlls, true);
    setShownIfSet(pauseDialog, false);
}

void GamePlayScript_::Restart() {
    ClickSound();
    engine().time().timeScale = 1.0f;
    setShownIfSet(pauseDialog, false);
    setShownIfSet(AllControlls, true);
    setShownIfSet(LoadingPanel, true);
    startSequence(LoadRestart());
    ads(*this).HideAllBanners();
    ads(*this).ShowBanner(0);
}

TimedSequence GamePlayScript_::LoadRestart() {
    co_await waitSeconds(2.5f);
    // The mode is read after the wait, and it alone picks the scene; the level index is read from
    // the store again in awake().
    engine().scenes().load(std::string(gameplayScene(GameManager::Instance(engine()).SelectedMode_)));
}

void GamePlayScript_::Home() {
    ClickSound();
    engine().time().timeScale = 1.0f;
    setShownIfSet(pauseDialog, false);
    setShownIfSet(LoadingPanel, true);
    startSequence(LoadHome());
}

// Gives the loading panel 2.5 seconds on screen before the menu replaces the scene.
TimedSequence GamePlayScript_::LoadHome() {
    co_await waitSeconds(2.5f);
    engine().scenes().load("Main_MenuScene");
}

}  // namespace cl
