// The level controller: scene start, the countdown and its texts, the three outcomes.
#include <gtest/gtest.h>

#include "LevelGame.h"

namespace cl::test {
namespace {

// Plays the level controller on a built scene, a fresh LevelGame for each case, and checks what it
// leaves in its fields, the save store, the shown objects, the log and the sent events. Building
// the game runs the scene start and one frame, so a countdown has already lost a sixtieth of a
// second when a test first looks. Tests then set TotalTime or call an outcome, and step frames
// before they check the loaded results scene. GameOver, Earning and Time are the record that an
// outcome leaves in the store. Level indexes count from zero, while the number on the label is one
// higher.
TEST(LevelStart, PlacesTheChosenBusShowsTheLevelAndStopsTheEngine) {
    LevelGame g({.mode = ModeSelected::Parking, .levelIndex = 2, .vehicle = 1});
    ASSERT_NE(g.gp(), nullptr);
    EXPECT_TRUE(g.gp()->levelStarted());
    EXPECT_EQ(g.bus(), g.find("/Bus1"));
    EXPECT_TRUE(g.shown("/Bus1"));
    EXPECT_FALSE(g.shown("/Bus0"));
    EXPECT_TRUE(g.shown("/Level2"));
    EXPECT_FALSE(g.shown("/Level0"));
    EXPECT_FALSE(g.bus().getComponent<VehicleController>()->isEngineRunning());
    EXPECT_TRUE(g.bus().getComponent<VehicleController>()->useFuelConsumption);
    EXPECT_EQ(g.gp()->LevelNoTxt->text, "3");
    EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
    EXPECT_EQ(g.player(), g.bus().getComponent<Player>());
    EXPECT_TRUE(g.house().bannerShown(3));
    EXPECT_EQ(g.engine.service<Device>().sleepTimeout(), sleep_timeout::NeverSleep);
    EXPECT_EQ(g.engine.service<Device>().targetFrameRate(), 60);
}

struct LimitCase {
    int level;
    float limit;  // < 0: no countdown
    const char* message;
};

TEST(LevelStart, TimeLimitAndMessageComeFromTheLevelIndex) {
    const LimitCase cases[] = {
        {0, 280, "Level 1: Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
        {3, 210, "Level 4:Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
        {4, 200, "Level 5:Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
        {8, 200, "Level 5:Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
        {9, 250, "Level 5:Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
        {10, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        LevelGame g({.levelIndex = c.level});
        ASSERT_TRUE(g.gp()->levelStarted());
        // Index 10 has no default limit, so the level starts without a clock. Two seconds of
        // frames show it: no Time key is written and the label keeps its text.
        if (c.limit < 0) {
            EXPECT_FALSE(g.gp()->isStart);
            g.driver.runFor(2.0);
            EXPECT_FALSE(g.store().Contains("Time"));
            EXPECT_EQ(g.gp()->timeRemaning->text, "authored");
        } else {
            EXPECT_TRUE(g.gp()->isStart);
            // One frame has been counted off by now, so index 0 reads 280 - 1/60, about 279.983.
            // The tolerance of 0.001 is far below a frame's 0.0167, so a missed or doubled frame
            // fails here.
            EXPECT_NEAR(g.gp()->TotalTime, c.limit - 1.0f / 60.0f, 1e-3f);
            EXPECT_TRUE(log::contains(c.message));
        }
    }
}

struct OwnLimitCase {
    int level;
    float ownLimit;          // the entry's; < 0: unset
    const char* ownMessage;  // the entry's; "": unset
    float limit;
    const char* message;     // nullptr: none logged from the table
};

// Content sets a level's numbers in its entry; the index's table is only the default.
TEST(LevelStart, ALevelEntrysOwnTimeLimitAndMessageWinAtAnyIndex) {
    // The two settings fall back separately: at index 3 the unset limit gives the table's 210
    // while the entry's words stand, and at index 4 it is the other way round. Index 10 has no
    // default, so its own 60 is what starts the clock.
    const OwnLimitCase cases[] = {
        {0, 95, "A short one", 95, "A short one"},
        {3, -1, "Own words", 210, "Own words"},
        {4, 150, "", 150, "Level 5:Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
        {10, 60, "", 60, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        LevelGame g({.levelIndex = c.level});
        // A reference, since the values must land in the controller's own list for CheckLevels to
        // see them.
        GamePlayScript_::Levels& entry = g.gp()->levelList()[static_cast<std::size_t>(c.level)];
        entry.timeLimit = c.ownLimit;
        entry.startMessage = c.ownMessage;
        // The scene start has already logged the table's message; at index 4 that old line would
        // satisfy the check below by itself.
        log::clearRecent();
        // The scene start has set this at indexes 0, 3 and 4, so it is cleared to make sure that
        // CheckLevels sets it again.
        g.gp()->isStart = false;
        g.gp()->CheckLevels(c.level);
        EXPECT_TRUE(g.gp()->isStart);
        // No frame runs between the call and this check, so the limit is still whole.
        EXPECT_FLOAT_EQ(g.gp()->TotalTime, c.limit);
        if (c.message) EXPECT_TRUE(log::contains(c.message));
        if (!c.message) EXPECT_FALSE(log::contains("Pick Up Passengers"));
    }
}

struct TextCase {
    float left;  // seconds left after the frame
    const char* text;
    int stored;
};

// Parts of a second are dropped, not rounded: 59.5 shows 59Sec and 60.2 shows 1:00. From a minute
// up the seconds take two digits, so 125 reads 2:05. The stored Time is the same moment in whole
// seconds.
TEST(Countdown, ShowsMinutesAboveAMinuteAndSecondsBelow) {
    LevelGame g;
    EXPECT_EQ(g.gp()->timeRemaning->text, "4:39");  // after the first frame at index 0
    EXPECT_EQ(g.store().ReadInt("Time"), 279);
    const TextCase cases[] = {{59.5f, "59Sec", 59}, {60.2f, "1:00", 60}, {0.4f, "0Sec", 0}, {125.0f, "2:05", 125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The frame takes its own length off before the text is written, so that length is added
        // first to leave the case's value.
        g.gp()->TotalTime = c.left + g.driver.frameSeconds();
        g.driver.step(1);
        EXPECT_EQ(g.gp()->timeRemaning->text, c.text);
        EXPECT_EQ(g.store().ReadInt("Time"), c.stored);
    }
}

TEST(Countdown, RunningOutRaisesExactlyOneTimeOut) {
    LevelGame g({.levelIndex = 1});
    // About three frames' worth at 60 a second. The rest of the 2 s run lies past zero, where a
    // clock still running would raise the time-out again.
    g.gp()->TotalTime = 0.05f;
    g.driver.runFor(2.0);
    EXPECT_EQ(g.resultsLoads, 1);
    EXPECT_EQ(g.engine.scenes().activeScene(), "Game_OverScene");
    EXPECT_EQ(g.store().ReadString("GameOver"), "TimeUp");
    EXPECT_EQ(g.store().ReadInt("Earning"), 0);
    EXPECT_EQ(g.store().ReadInt("Time"), 0);
    // The event carries the index, 1 here, not the shown number 2.
    EXPECT_EQ(g.eventCount("leve_fail_1"), 1);
}

enum class Outcome { Complete, Failed, TimeOver };

struct OutcomeCase {
    Outcome outcome;
    int level;
    bool online;
    const char* gameOver;
    int earning;
    int time;
    const char* event;
};

TEST(Outcomes, WriteTheirRecordLoadTheResultsAndSendTheirEventWithNetwork) {
    // A win's numbers follow the index: index 3 earns 203 and stores 53, index 0 earns 200 and
    // stores 50. Time is then not the seconds left, which would be about 209 at index 3. Failing
    // and running out store zero for both. Without network the record is the same and just the
    // event is missing.
    const OutcomeCase cases[] = {
        {Outcome::Complete, 3, true, "LevelComplete", 203, 53, "level_complete_3"},
        {Outcome::Complete, 0, false, "LevelComplete", 200, 50, nullptr},
        {Outcome::Failed, 2, true, "LevelFailed", 0, 0, "leve_fail_2"},
        {Outcome::TimeOver, 5, true, "TimeUp", 0, 0, "leve_fail_5"},
        {Outcome::Failed, 1, false, "LevelFailed", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameOver + std::string(" ") + std::to_string(c.level));
        LevelGame g({.levelIndex = c.level, .online = c.online});
        GamePlayScript_* gp = g.gp();
        if (c.outcome == Outcome::Complete) gp->LevelComplete();
        if (c.outcome == Outcome::Failed) gp->LevelFailed();
        if (c.outcome == Outcome::TimeOver) gp->TimeOver();
        // Read before another frame runs: the outcome has to stop the clock within its own call,
        // or the next frame could write Time over the record.
        EXPECT_FALSE(gp->isStart);
        g.driver.step(2);
        EXPECT_EQ(g.store().ReadString("GameOver"), c.gameOver);
        EXPECT_EQ(g.store().ReadInt("Earning"), c.earning);
        EXPECT_EQ(g.store().ReadInt("Time"), c.time);
        EXPECT_EQ(g.resultsLoads, 1);
        if (c.event)
            EXPECT_EQ(g.eventCount(c.event), 1);
        else
            EXPECT_TRUE(g.events().empty());
    }
}

TEST(Outcomes, TheFirstOutcomeStands) {
    LevelGame g({.levelIndex = 3});
    // If the win did not stop the clock, it would run out within the 1 s below, and Time would
    // lose its 53.
    g.gp()->TotalTime = 0.3f;  // less than a second left
    g.gp()->LevelComplete();
    g.gp()->LevelFailed();  // a failure zone reached while the results load
    g.gp()->LevelComplete();
    g.driver.runFor(1.0);
    EXPECT_EQ(g.store().ReadString("GameOver"), "LevelComplete");
    EXPECT_EQ(g.store().ReadInt("Earning"), 203);
    EXPECT_EQ(g.store().ReadInt("Time"), 53);
    EXPECT_EQ(g.resultsLoads, 1);
    EXPECT_EQ(g.eventCount("level_complete_3"), 1);
    EXPECT_EQ(g.eventCount("leve_fail_3"), 0);
}

struct BadIndexCase {
    const char* what;
    int vehicle;
    int level;
    int levelCount;
};

// With 12 entries the valid level indexes are 0 to 11, so 12 is the first past the end. A bad
// index is not moved to the nearest entry: the start is given up and buses 0 to 3 stay hidden,
// even when the bus index itself is good.
TEST(LevelStart, AnIndexOutsideItsListLeavesTheLevelUnstarted) {
    const BadIndexCase cases[] = {
        {"bus index past the list", 7, 0, 12},
        {"negative bus index", -1, 0, 12},
        {"level index past the list", 0, 12, 12},
        {"negative level index", 0, -2, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelSceneOptions so;
        so.levelCount = c.levelCount;
        LevelGame g({.levelIndex = c.level, .vehicle = c.vehicle, .scene = so});
        // The controller can still be reached after a failed start, so a non-null pointer does not
        // mean a started level.
        ASSERT_NE(g.gp(), nullptr);
        EXPECT_FALSE(g.gp()->levelStarted());
        EXPECT_TRUE(log::contains("is outside the list"));
        EXPECT_TRUE(log::contains("the level did not start"));
        EXPECT_FALSE(g.gp()->isStart);
        for (int b = 0; b < 4; ++b) EXPECT_FALSE(g.shown("/Bus" + std::to_string(b)));
        g.driver.runFor(1.0);
        EXPECT_FALSE(g.store().Contains("Time"));
        EXPECT_EQ(g.resultsLoads, 0);
    }
}

TEST(LevelManager, ASecondOneInTheSceneRemovesItself) {
    LevelGame g;
    SceneObject extra = g.engine.createObject("LevelManager2");
    extra.addComponent<LevelManager>();
    // The extra one goes within a frame, and instance() must still give the first; had the
    // newcomer taken its place, the lookup would lose the manager the scene uses.
    g.driver.step(1);
    EXPECT_FALSE(extra.alive());
    EXPECT_EQ(LevelManager::instance(g.engine)->object(), g.find("/LevelManager"));
}

// The level controllers other objects reach belong to their game: a second game running at the
// same time has its own, and a game whose level is gone reaches none.
TEST(LevelControllers, EachGameReachesItsOwnAndNoneOnceItsSceneIsGone) {
    LevelGame a, b;
    ASSERT_TRUE(a.gp() && b.gp());
    EXPECT_NE(a.gp(), b.gp());
    EXPECT_EQ(a.gp()->object(), a.find("/GamePlay"));
    EXPECT_NE(LevelManager::instance(a.engine).get(), LevelManager::instance(b.engine).get());
    EXPECT_NE(a.player(), b.player());
    // The load takes effect in the frames that follow, hence the two steps before the lookups.
    // Those must then give null, not the addresses of removed objects.
    a.engine.scenes().load("Main_MenuScene");
    a.driver.step(2);
    EXPECT_EQ(a.gp(), nullptr);
    EXPECT_EQ(a.player(), nullptr);
    EXPECT_EQ(LevelManager::instance(a.engine).get(), nullptr);
    EXPECT_TRUE(b.gp() && b.player());
}

TEST(LevelManager, AFirstIntroWithNoCutSceneToPlayHidesNothing) {
    LevelGameOptions o;
    // This makes the intro due although the scene has no template to copy. Hiding the camera and
    // start button without an intro to bring them back would leave the player stuck, so both must
    // stay shown.
    o.introSeen = false;  // the first off-road level of an installation
    LevelGame g(o);
    g.driver.step(2);
    EXPECT_TRUE(g.find("/CameraRig").shownInHierarchy()) << "the driving camera stays";
    EXPECT_TRUE(g.find("/Canvas/StartEngineBtn").shownInHierarchy()) << "the start button stays";
    EXPECT_TRUE(log::contains("StartCinematics_Template_ is not set"));
}

}  // namespace
}  // namespace cl::test
