// The results screen on its real scene: pay-out and unlock, the panels and their timing, the
// three exits per mode, and the faults it must survive.
#include <gtest/gtest.h>

#include <climits>

#include "ResultsGame.h"
#include "support/ContentCounts.h"

namespace cl::test {
namespace {

using M = ModeSelected;

// The Outcome is what the level leaves in the store before the results screen starts; the other
// fields are what the screen must make of it. unlockedAfter is read under the key of the row's own
// mode.
struct PayCase {
    const char* name;
    Outcome in;
    int coinsAfter;
    int unlockedAfter;
    const char* timeLabel;
};

// The balance becomes old coins plus a reward of 400 plus the stored time: 100 + 400 + 50 = 550.
// The unlocked value rises by one when the finished level is the newest one; index 1 with 3
// unlocked leaves it at 3. A time of -1 adds no bonus and is shown as 0, so 5 coins become 405.
TEST(ResultsComplete, PaysRewardPlusBonusAndUnlocksOnlyAfterTheNewestLevel) {
    const PayCase cases[] = {
        {"first level", {.levelIndex = 0, .unlocked = 0, .time = 50, .coins = 100}, 550, 1, "50"},
        {"fifth level", {.levelIndex = 4, .unlocked = 4, .time = 54, .coins = 0}, 454, 5, "54"},
        {"older level replayed", {.levelIndex = 1, .unlocked = 3, .time = 51, .coins = 10}, 461, 3, "51"},
        {"city", {.mode = M::CityMode, .levelIndex = 2, .unlocked = 2, .time = 52}, 452, 3, "52"},
        {"parking", {.mode = M::Parking, .levelIndex = 6, .unlocked = 6, .time = 56}, 456, 7, "56"},
        {"no time stored", {.levelIndex = 0, .unlocked = 0, .time = -1, .coins = 5}, 405, 1, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsGame g(c.in);
        GameManager& gm = GameManager::Instance(g.engine);
        // No time is run before these checks: the pay-out is stored as soon as the screen is up,
        // not when its panel appears. "Earning" holds the reward without the time bonus.
        EXPECT_EQ(g.store().ReadInt("Earning"), 400);
        EXPECT_EQ(g.store().ReadInt("TotalEarning"), c.coinsAfter);
        // This member holds what the level brought in, not the balance: 550 - 100 = 450 in the
        // first row.
        EXPECT_EQ(g.results()->totalEarning, c.coinsAfter - c.in.coins);
        EXPECT_EQ(g.store().ReadInt(gm.levelUnlockedKey(c.in.mode)), c.unlockedAfter);
        // Completing a level leaves the chosen index alone; moving on to the next one is the Next
        // button's work.
        EXPECT_EQ(g.store().ReadInt(gm.levelIndexKey(c.in.mode)), c.in.levelIndex);
        EXPECT_EQ(g.text("/Canvas/LevelComplete/Card/Reward/earning"), "400");
        EXPECT_EQ(g.text("/Canvas/LevelComplete/Card/Bonus/time"), c.timeLabel);
        EXPECT_EQ(g.text("/Canvas/LevelComplete/Card/Total/TotalEarning_txt_"), std::to_string(c.coinsAfter));
    }
}

TEST(ResultsComplete, CoverFirstThenPanelBannersAndInterstitialThenTheSound) {
    ResultsGame g({});
    EXPECT_TRUE(g.shown(paths::cover));
    EXPECT_FALSE(g.shown(paths::complete));
    // Hidden, not Covered: the complete panel is not shown at all yet, so its button cannot be
    // reached.
    EXPECT_EQ(g.press(paths::next), PressOutcome::Hidden);
    // The checks at 1.9 and 2.1 s enclose the two-second cover, and neither the panel nor the
    // interstitial may come before its end.
    g.driver.runFor(1.9);
    EXPECT_TRUE(g.shown(paths::cover));
    EXPECT_EQ(g.house().counters().interstitialRequests, 0);

    g.driver.runFor(0.2);  // 2.1 s
    EXPECT_FALSE(g.shown(paths::cover));
    EXPECT_TRUE(g.shown(paths::complete));
    EXPECT_FALSE(g.shown(paths::failed));
    EXPECT_TRUE(g.house().bannerShown(1));
    EXPECT_TRUE(g.house().bannerShown(2));
    EXPECT_EQ(g.house().counters().interstitialRequests, 1);
    // The sound trails the panel: still silent at 2.1 s, played at 2.3 s.
    EXPECT_EQ(g.audio().playCount("level-complete"), 0);

    g.driver.runFor(0.2);  // 2.3 s
    EXPECT_EQ(g.audio().playCount("level-complete"), 1);
    EXPECT_EQ(g.audio().playCount("level-failed"), 0);
    // Three more seconds must neither repeat the sound nor leave the screen.
    g.driver.runFor(3.0);
    EXPECT_EQ(g.audio().playCount("level-complete"), 1);
    EXPECT_EQ(g.loads(), 0);  // idle until a button is pressed
}

TEST(ResultsFailed, FailureAndTimeOutShowTheFailurePanelAndPayNothing) {
    for (const char* outcome : {"LevelFailed", "TimeUp"}) {
        SCOPED_TRACE(outcome);
        // The values are picked so that a wrong step shows. Index and unlocked are equal, so a
        // completion would have raised the 2 to 3, and the 7 is an old reward that has to be
        // replaced by 0.
        ResultsGame g({.gameOver = outcome, .levelIndex = 2, .unlocked = 2, .time = 0, .coins = 300, .earning = 7});
        g.waitForPanel();
        EXPECT_EQ(g.store().ReadInt("Earning"), 0);
        EXPECT_EQ(g.store().ReadInt("TotalEarning"), 300);
        EXPECT_EQ(g.store().ReadInt("LevelUnlocked"), 2);
        EXPECT_TRUE(g.shown(paths::failed));
        // Running out of time uses the failure panel too; the separate time-up panel stays hidden
        // for both outcomes.
        EXPECT_FALSE(g.shown(paths::timeUp));
        EXPECT_FALSE(g.shown(paths::complete));
        EXPECT_EQ(g.house().counters().interstitialRequests, 1);
        EXPECT_EQ(g.audio().playCount("level-failed"), 0);
        g.driver.runFor(0.2);
        EXPECT_EQ(g.audio().playCount("level-failed"), 1);
        EXPECT_EQ(g.audio().playCount("level-complete"), 0);
    }
}

// An empty failReason and a null one are separate rows because both must end in the same general
// message.
struct ReasonCase {
    const char* gameOver;
    const char* failReason;  // as the level stored it
    const char* title;
    const char* message;
};

// The one failure card says why: the clock, or the zone the bus ended in.
TEST(ResultsFailed, TheFailureCardSaysWhyTheLevelEnded) {
    // The outcome decides first: a time-out shows the clock message even when a cone was stored as
    // the reason. The stored reason is shown for "LevelFailed" alone, and only if it holds text.
    const ReasonCase cases[] = {
        {"TimeUp", "", "TIME UP!", "The clock ran out before the last stop."},
        {"TimeUp", "You hit a cone.", "TIME UP!", "The clock ran out before the last stop."},
        {"LevelFailed", "You hit a cone.", "LEVEL FAILED", "You hit a cone."},
        {"LevelFailed", "The bus went into the river.", "LEVEL FAILED", "The bus went into the river."},
        {"LevelFailed", "", "LEVEL FAILED", "The passengers are still waiting."},
        {"LevelFailed", nullptr, "LEVEL FAILED", "The passengers are still waiting."},
    };
    for (const ReasonCase& c : cases) {
        // Null must not reach the string concatenation, where it would be undefined behaviour, so
        // it is replaced by a word for the trace.
        SCOPED_TRACE(std::string(c.gameOver) + " / " + (c.failReason ? c.failReason : "(none)"));
        ResultsGame g({.gameOver = c.gameOver, .time = 0, .failReason = c.failReason});
        g.waitForPanel();
        EXPECT_TRUE(g.shown(paths::failed));
        EXPECT_EQ(g.text("/Canvas/LevelFailed/Card/Header/Title"), c.title);
        EXPECT_EQ(g.text("/Canvas/LevelFailed/Card/Message"), c.message);
        EXPECT_EQ(g.store().ReadString("GameOver"), c.gameOver) << "the outcome stays as stored";
    }
}

// The four numbers are what the level stored about the drive, with onTime as 0 or 1. shown is the
// row of three full or empty stars, and note lists what cost stars.
struct StarsCase {
    int stars, hardStops, knocks, onTime;
    const char* shown;
    const char* note;
};

TEST(ResultsComplete, TheStarsShowHowTheLevelWasDrivenAndThePayStaysTheSame) {
    // The note joins its reasons with a middle dot, the time first: one star with three knocks and
    // no time bonus names both. The star count is taken as stored and not worked out again from
    // the other values; it is just cut at 3, so 7 shows three full stars.
    const StarsCase cases[] = {
        {3, 0, 0, 1, "\u2605 \u2605 \u2605", "On time, gentle stops, not a scratch"},
        {2, 1, 0, 1, "\u2605 \u2605 \u2606", "Hard stops: 1"},
        {2, 0, 0, 0, "\u2605 \u2605 \u2606", "Less than a third of the time left"},
        {1, 0, 3, 0, "\u2605 \u2606 \u2606", "Less than a third of the time left  \u00B7  Knocks: 3"},
        {7, 0, 0, 1, "\u2605 \u2605 \u2605", "On time, gentle stops, not a scratch"},  // more than 3: shown as 3
    };
    for (const StarsCase& c : cases) {
        SCOPED_TRACE(c.stars);
        ResultsGame g({.levelIndex = 1, .unlocked = 3, .time = 51, .coins = 10, .stars = c.stars,
                       .hardStops = c.hardStops, .knocks = c.knocks, .onTime = c.onTime});
        g.waitForPanel();
        EXPECT_EQ(g.text("/Canvas/LevelComplete/Card/Stars"), c.shown);
        EXPECT_EQ(g.text("/Canvas/LevelComplete/Card/StarsNote"), c.note);
        EXPECT_EQ(g.store().ReadInt("TotalEarning"), 10 + 400 + 51) << "stars pay nothing extra";
    }
    // A completion stored without stars leaves the card as authored.
    ResultsGame old({.time = 50});
    old.waitForPanel();
    EXPECT_EQ(old.text("/Canvas/LevelComplete/Card/Stars"), "\u2605 \u2605 \u2605");
    EXPECT_EQ(old.text("/Canvas/LevelComplete/Card/StarsNote"), "");
}

TEST(ResultsUnknown, AnOutcomeOfNoKnownValueShowsAndPaysNothing) {
    // The lower-case word checks that the outcome is compared with its case. The cast gives the
    // null the same type as the strings, without which the list's element type could not be
    // deduced.
    for (const char* outcome : {"levelcomplete", "", "Won", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(outcome ? outcome : "(missing)");
        ResultsGame g({.gameOver = outcome, .unlocked = 0, .coins = 70, .earning = 200});
        // Well past the two seconds after which a known outcome shows its panel, so a panel that
        // is merely late would be noticed.
        g.driver.runFor(3.0);
        EXPECT_TRUE(log::contains("GameOverScript_: unknown outcome"));
        EXPECT_EQ(g.store().ReadInt("TotalEarning"), 70);
        // The old 200 stays, unlike after a failure, which sets it to 0.
        EXPECT_EQ(g.store().ReadInt("Earning"), 200);
        EXPECT_EQ(g.store().ReadInt("LevelUnlocked"), 0);
        for (const char* p : {paths::complete, paths::failed, paths::timeUp, paths::cover})
            EXPECT_FALSE(g.shown(p)) << p;
        EXPECT_EQ(g.audio().playCount("level-complete") + g.audio().playCount("level-failed"), 0);
        // The exits still work.
        g.results()->Home();
        g.driver.runFor(1.1);
        EXPECT_EQ(g.menuLoads, 1);
    }
}

// button is the path pressed once the panel is up, and indexAfter is the stored level index right
// after the press. The three counts say which scene must have been loaded and how often.
struct ExitCase {
    const char* name;
    Outcome in;
    const char* button;
    int indexAfter;
    int menu, play, city;  // loads expected one second later
};

TEST(ResultsExits, NextRestartAndHomeMoveOnOneSecondLaterPerMode) {
    // Taken from the content, so the row for the last parking level follows the number of levels
    // there.
    const int lastParking = contentChoices(M::Parking).levels - 1;
    // Next raises the index first and then picks the scene. With five off-road levels, index 0
    // becomes 1 and loads the play scene, while 4 becomes 5, which is no level, and goes to the
    // menu. Restart and Home leave the index as it is.
    const ExitCase cases[] = {
        {"next off-road", {.levelIndex = 0}, paths::next, 1, 0, 1, 0},
        {"next off-road after the last", {.levelIndex = 4, .unlocked = 4}, paths::next, 5, 1, 0, 0},
        {"next city", {.mode = M::CityMode, .levelIndex = 1, .unlocked = 1}, paths::next, 2, 0, 0, 1},
        {"next city after the last", {.mode = M::CityMode, .levelIndex = 4, .unlocked = 4}, paths::next, 5, 1, 0, 0},
        {"next parking", {.mode = M::Parking, .levelIndex = 1, .unlocked = 1}, paths::next, 2, 0, 1, 0},
        {"next parking after the last", {.mode = M::Parking, .levelIndex = lastParking, .unlocked = lastParking},
         paths::next, lastParking + 1, 1, 0, 0},
        {"restart off-road", {.levelIndex = 3, .unlocked = 3}, paths::restart, 3, 0, 1, 0},
        {"restart city", {.mode = M::CityMode, .levelIndex = 3, .unlocked = 3}, paths::restart, 3, 0, 0, 1},
        {"restart parking", {.mode = M::Parking, .levelIndex = 2, .unlocked = 2}, paths::restart, 2, 0, 1, 0},
        {"restart after a failure", {.gameOver = "LevelFailed", .levelIndex = 2}, paths::failedRestart, 2, 0, 1, 0},
        {"home", {.levelIndex = 2, .unlocked = 2}, paths::home, 2, 1, 0, 0},
        {"home after a time-out", {.mode = M::CityMode, .gameOver = "TimeUp", .levelIndex = 1}, paths::failedHome, 1,
         1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsGame g(c.in);
        g.waitForPanel();
        // Taken after the panel has appeared, because its appearance already asks for an
        // interstitial of its own.
        int clicks = g.audio().playCount("click");
        int interstitials = g.house().counters().interstitialRequests;
        ASSERT_EQ(g.press(c.button), PressOutcome::Pressed);
        // The new index is stored at the press, a second before the scene loads, so the scene
        // finds it ready.
        EXPECT_EQ(g.store().ReadInt(GameManager::Instance(g.engine).levelIndexKey(c.in.mode)), c.indexAfter);
        EXPECT_TRUE(g.shown(paths::loading));
        EXPECT_EQ(g.audio().playCount("click"), clicks + 1);
        // Tells the Home button from a Next that ends in the menu. After the last level Next also
        // loads the menu once, but it shows banner 3 like the other ways on, and it asks for no
        // interstitial.
        bool home = c.menu && c.button != paths::next;
        EXPECT_EQ(g.house().bannerShown(0), home);
        EXPECT_EQ(g.house().bannerShown(3), !home);
        // Banner 1 came up with the panel and has to be gone once the screen is leaving.
        EXPECT_FALSE(g.house().bannerShown(1));
        EXPECT_EQ(g.house().counters().interstitialRequests, interstitials + (home ? 1 : 0));
        // The checks at 0.9 and 1.1 s enclose the one-second wait.
        g.driver.runFor(0.9);
        EXPECT_EQ(g.loads(), 0);
        g.driver.runFor(0.2);
        EXPECT_EQ(g.menuLoads, c.menu);
        EXPECT_EQ(g.playLoads, c.play);
        EXPECT_EQ(g.cityLoads, c.city);
    }
}

TEST(ResultsExits, CityNextLogsTheLevelData) {
    {
        // The first two lines carry the index before and after the step: 4 gives A04 and A15. The
        // third is B5 here, where no level follows.
        ResultsGame g({.mode = M::CityMode, .levelIndex = 4, .unlocked = 4});
        g.waitForPanel();
        g.press(paths::next);
        EXPECT_TRUE(log::contains("Level Data : A04"));
        EXPECT_TRUE(log::contains("Level Data : A15"));
        EXPECT_TRUE(log::contains("Level Data : B5"));
    }
    {
        // With index 0 the lines are A00, A11 and C1, the C standing where another level follows.
        // None of the three appears in the block above, so its messages cannot satisfy these
        // checks.
        ResultsGame g({.mode = M::CityMode, .levelIndex = 0});
        g.waitForPanel();
        g.press(paths::next);
        EXPECT_TRUE(log::contains("Level Data : A00"));
        EXPECT_TRUE(log::contains("Level Data : A11"));
        EXPECT_TRUE(log::contains("Level Data : C1"));
    }
}

TEST(ResultsExits, ASecondPressWhileLeavingReachesNothing) {
    ResultsGame g({.levelIndex = 0});
    g.waitForPanel();
    ASSERT_EQ(g.press(paths::next), PressOutcome::Pressed);
    // The loading cover takes the touch; a call that gets through anyway is ignored.
    EXPECT_EQ(g.press(paths::next), PressOutcome::Covered);
    EXPECT_EQ(g.press(paths::home), PressOutcome::Covered);
    // Bypasses the cover on purpose, to reach the screen's own guard against leaving twice.
    g.results()->NextBtnClick();
    g.results()->Home();
    EXPECT_TRUE(log::contains("pressed while the screen is already leaving"));
    // The first press made this 1; a second step would have made it 2.
    EXPECT_EQ(g.store().ReadInt("LevelIndex"), 1);
    g.driver.runFor(1.5);
    EXPECT_EQ(g.playLoads, 1);
    EXPECT_EQ(g.menuLoads, 0);
}

TEST(ResultsFaults, StoredValuesOutsideTheirRangeAreHandledAndLogged) {
    {
        SCOPED_TRACE("level index past the mode's levels");
        // Next turns the stored 8 into 9, which is outside the five levels, so the way leads to
        // the menu as it does after the last level.
        ResultsGame g({.levelIndex = 8, .unlocked = 2});
        g.waitForPanel();
        g.press(paths::next);
        EXPECT_TRUE(log::contains("level index 9 of offroad is outside its 5 levels"));
        g.driver.runFor(1.1);
        EXPECT_EQ(g.menuLoads, 1);
        EXPECT_EQ(g.playLoads, 0);
    }
    {
        SCOPED_TRACE("coin balance at the top of the range");
        // The level would bring 450, far more than the 10 left below the limit, so the balance has
        // to stop at INT_MAX instead of overflowing.
        ResultsGame g({.levelIndex = 0, .unlocked = 0, .time = 50, .coins = INT_MAX - 10});
        EXPECT_EQ(g.store().ReadInt("TotalEarning"), INT_MAX);
        EXPECT_TRUE(log::contains("coin balance"));
    }
    {
        SCOPED_TRACE("level index at the top of the range");
        // Index and unlocked are equal, so the completion would normally raise the unlocked value,
        // and Next would raise the index. Neither may go past INT_MAX, and the menu is still
        // reached.
        ResultsGame g({.levelIndex = INT_MAX, .unlocked = INT_MAX});
        EXPECT_EQ(g.store().ReadInt("LevelUnlocked"), INT_MAX);
        g.waitForPanel();
        g.press(paths::next);
        EXPECT_EQ(g.store().ReadInt("LevelIndex"), INT_MAX);
        g.driver.runFor(1.1);
        EXPECT_EQ(g.menuLoads, 1);
    }
}

TEST(ResultsFaults, AModeOfNoKnownValueUnlocksAndReplaysNothingButHomeWorks) {
    // A value no enumerator has. The pay-out does not depend on the mode, so 0 + 400 + 50 gives
    // 450.
    ResultsGame g({.mode = static_cast<M>(7), .time = 50, .coins = 0});
    g.waitForPanel();
    EXPECT_TRUE(log::contains("mode 7 is not a game mode; nothing unlocked"));
    EXPECT_EQ(g.store().ReadInt("TotalEarning"), 450);  // the level was still completed
    for (const char* key : {"LevelUnlocked", "ParkingLevelUnlocked", "CityModeLevelUnlocked"})
        EXPECT_FALSE(g.store().Contains(key)) << key;
    EXPECT_EQ(g.press(paths::next), PressOutcome::Pressed);
    // Pressed rather than Covered shows that the Next before it has not put up the loading cover;
    // Home further down depends on that as well.
    EXPECT_EQ(g.press(paths::restart), PressOutcome::Pressed);
    EXPECT_FALSE(g.shown(paths::loading));
    EXPECT_EQ(g.press(paths::home), PressOutcome::Pressed);
    g.driver.runFor(1.1);
    EXPECT_EQ(g.menuLoads, 1);
    EXPECT_EQ(g.playLoads + g.cityLoads, 0);
}

}  // namespace
}  // namespace cl::test
