#pragma once
// A headless game showing the real results scene from the game's own content folder, with a
// temporary data folder, the outcome a level would have left in the store, and stand-ins for
// the scenes it moves on to (they count their loads).

#include <string>

#include "frontend/GameOverScript_.h"
#include "platform/ads/Ads.h"
#include "platform/audio/Audio.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "services/EventConsent.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {

struct Outcome {
    ModeSelected mode = ModeSelected::OffroadWorld;
    const char* gameOver = "LevelComplete";  // nullptr: the key is missing
    int levelIndex = 0;
    int unlocked = 0;
    int time = 50;       // < 0: the key is missing
    int coins = 0;       // "TotalEarning" before
    int earning = 200;   // what the level controller stored
    // How the level was driven, as the level controller stores it next to the outcome.
    const char* failReason = nullptr;  // nullptr: the key is missing
    int stars = -1;                    // < 0: the drive keys are missing
    int hardStops = 0, knocks = 0, onTime = 1;
};

namespace paths {
inline const char* complete = "/Canvas/LevelComplete";
inline const char* failed = "/Canvas/LevelFailed";
inline const char* timeUp = "/Canvas/TimeUp";
inline const char* cover = "/Canvas/AdvertisementPanel";
inline const char* loading = "/Canvas/LoadingPanel";
inline const char* next = "/Canvas/LevelComplete/Card/Next";
inline const char* restart = "/Canvas/LevelComplete/Card/Restart";
inline const char* home = "/Canvas/LevelComplete/Card/Home";
inline const char* failedRestart = "/Canvas/LevelFailed/Card/Restart";
inline const char* failedHome = "/Canvas/LevelFailed/Card/Home";
}  // namespace paths

class ResultsGame {
public:
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    int menuLoads = 0, playLoads = 0, cityLoads = 0;

    // CONTENT: the content folder the game reads (the game's own unless given).
    explicit ResultsGame(const Outcome& o, const std::string& content = COACHLINE_SOURCE_CONTENT_DIR) {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = content});
        engine.scenes().registerScene("Main_MenuScene", [this](Engine& e) { ++menuLoads, e.createObject("Menu"); });
        engine.scenes().registerScene("Game_PlayScene", [this](Engine& e) { ++playLoads, e.createObject("Play"); });
        engine.scenes().registerScene("Game_PlayCity", [this](Engine& e) { ++cityLoads, e.createObject("City"); });

        GameManager& gm = GameManager::Instance(engine);
        gm.SelectedMode_ = o.mode;
        SaveStore& s = store();
        s.WriteInt(kEventConsentKey, static_cast<int>(EventConsent::Allowed));  // answered on an earlier start
        if (o.gameOver) s.WriteString("GameOver", o.gameOver);
        s.WriteInt("Earning", o.earning);
        if (o.time >= 0) s.WriteInt("Time", o.time);
        s.WriteInt("TotalEarning", o.coins);
        if (o.failReason) s.WriteString("FailReason", o.failReason);
        if (o.stars >= 0) {
            s.WriteInt("Stars", o.stars);
            s.WriteInt("HardStops", o.hardStops);
            s.WriteInt("Knocks", o.knocks);
            s.WriteInt("OnTime", o.onTime);
        }
        if (o.mode == ModeSelected::CityMode || o.mode == ModeSelected::OffroadWorld ||
            o.mode == ModeSelected::Parking) {
            s.WriteInt(gm.levelIndexKey(o.mode), o.levelIndex);
            s.WriteInt(gm.levelUnlockedKey(o.mode), o.unlocked);
        }
        log::clearRecent();
        engine.scenes().loadAsync("Game_OverScene");
        driver.step(1);  // built at the end of this frame
    }

    SaveStore& store() { return engine.service<SaveStore>(); }
    HouseAdClient& house() { return *engine.service<AdSystem>().house(); }
    UiSystem& ui() { return engine.service<UiSystem>(); }
    AudioSystem& audio() { return engine.service<AudioSystem>(); }
    GameOverScript_* results() { return engine.findComponent<GameOverScript_>(true); }
    bool shown(const char* path) {
        SceneObject o = engine.find(path);
        return o.alive() && o.shownInHierarchy();
    }
    std::string text(const std::string& path) {
        SceneObject o = engine.find(path);
        auto* l = o.alive() ? o.getComponent<Label>() : nullptr;
        return l ? l->text : "(no label)";
    }
    int loads() const { return menuLoads + playLoads + cityLoads; }
    // Past the cover, with the result panel up.
    void waitForPanel() { driver.runFor(2.1); }
    PressOutcome press(const char* path) { return ui().press(path).outcome; }
};

}  // namespace cl::test
