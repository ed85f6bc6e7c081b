// The results screen's Watch replay button: the recording of the level just played, closed and
// handed to the front end's viewer; a word in the log where there is no viewer or no recording.
#include <gtest/gtest.h>

#include "level/GamePlayScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl {
namespace {

constexpr const char* kButton = "/Canvas/LevelComplete/Card/WatchReplay";

// Member order matters: the folder is made first and removed last, so it outlives the engine that
// uses it, and the driver is built on an engine that already exists.
struct Finished {
    test::TempDir data;
    Engine engine;
    HeadlessDriver driver{engine};

    // Off-road level 0, completed at once, with its results card up; recorded or not.
    explicit Finished(bool record, bool playLevel = true) {
        installGame(engine, GameSetupOptions{.dataDir = data.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR,
                                             .offline = true, .recordReplays = record});
        GameManager::Instance(engine).SelectedMode_ = ModeSelected::OffroadWorld;
        // Both branches end on the results screen. Playing gets there through LevelComplete; the
        // other writes the "GameOver" entry itself and loads the results scene directly, so that
        // no level comes before it.
        if (playLevel) {
            engine.scenes().load("Game_PlayScene");
            driver.runFor(1.0);
            GamePlayScript_* gp = GamePlayScript_::instance(engine).get();
            EXPECT_TRUE(gp && gp->levelStarted());
            if (gp) gp->LevelComplete();
        } else {
            engine.service<SaveStore>().WriteString("GameOver", "LevelComplete");
            engine.scenes().load("Game_OverScene");
        }
        // Waits until the button exists and is shown through all its parents, for 15 seconds at
        // most. The outcome is not looked at here; each test's ASSERT on the press is left to
        // report a missing card.
        driver.runUntil(
            [&] {
                SceneObject b = engine.find(kButton);
                return b.alive() && b.shownInHierarchy();
            },
            15.0);
        driver.runFor(0.5);
    }
};

TEST(WatchReplay, HandsTheLevelsClosedRecordingToTheViewer) {
    Finished game(true);
    ReplayRecorder* rec = findReplayRecorder(game.engine);
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(rec->recording()) << "the results screen is part of the level's recording";
    // Stays empty unless the viewer is called, which is how the test tells that the press handed
    // over a file.
    std::filesystem::path shown;
    rec->setViewer([&](const std::filesystem::path& file) { shown = file; });
    PressResult pressed = game.engine.service<UiSystem>().press(kButton);
    ASSERT_TRUE(pressed) << pressed.message;
    // The press itself ends the recording, so the file can be decoded below while the game is
    // still up, and it is marked complete.
    EXPECT_FALSE(rec->recording());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.parent_path(), game.data.path() / "replays");
    std::string why;
    auto data = decodeReplay(test::readFile(shown), why);
    ASSERT_TRUE(data) << why;
    EXPECT_TRUE(data->complete) << data->ending;
    EXPECT_EQ(data->header.scene, "Game_PlayScene");
    EXPECT_EQ(data->header.mode, "offroad");
}

TEST(WatchReplay, WithoutAViewerOrARecordingItOnlySaysSo) {
    struct Case {
        const char* name;
        bool record, playLevel;
        const char* logged;
    };
    // None of the cases sets a viewer. The first has a recording to name; the second played with
    // recording off, and the third records but opened the results without a level, so those two
    // share one message.
    for (const Case& c : {Case{"headless", true, true, "replay: the level's recording is "},
                          Case{"not recorded", false, true, "replay: this level was not recorded"},
                          Case{"no level before", true, false, "replay: this level was not recorded"}}) {
        SCOPED_TRACE(c.name);
        Finished game(c.record, c.playLevel);
        // Cleared after the set-up, so only a line logged from the press onwards can satisfy the
        // check.
        log::clearRecent();
        PressResult pressed = game.engine.service<UiSystem>().press(kButton);
        ASSERT_TRUE(pressed) << pressed.message;
        EXPECT_TRUE(log::contains(c.logged));
        EXPECT_EQ(game.engine.scenes().activeScene(), "Game_OverScene") << "the results screen stays";
    }
}

}  // namespace
}  // namespace cl
