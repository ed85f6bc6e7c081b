// City mode on the game's own content, played from the menu level by level: after its last
// level, Next goes back to the menu, and level selection has every city level open.
#include <gtest/gtest.h>

#include "frontend/MenuGame.h"
#include "level/GamePlayScript_.h"
#include "players/Autopilot.h"
#include "support/ContentCounts.h"

namespace cl::test {
namespace {

// Plays the level that is loading with the autopilot, then presses the results screen's Next.
void playAndNext(MenuGame& g, int level) {
    SCOPED_TRACE("city level " + std::to_string(level));
    g.driver.runFor(0.5);
    ASSERT_EQ(g.engine.scenes().activeScene(), "Game_PlayCity");
    Autopilot pilot(g.engine);
    std::string said;
    pilot.onProgress = [&said](const std::string& line) { said += line + "\n"; };
    for (int f = 0; f < 60 * 300 && pilot.phase() != Autopilot::Phase::Ended; ++f) {
        pilot.update();
        g.driver.step(1);
        ASSERT_NE(pilot.phase(), Autopilot::Phase::Failed) << said;
    }
    ASSERT_EQ(pilot.phase(), Autopilot::Phase::Ended) << said;
    EXPECT_EQ(g.store().ReadString("GameOver"), "LevelComplete") << said;
    g.driver.runFor(3.0);
    ASSERT_EQ(g.engine.scenes().activeScene(), "Game_OverScene");
    EXPECT_EQ(g.store().ReadInt("CityModeLevelUnlocked"), level + 1) << "the newest city level was completed";
    g.driver.runFor(6.0);
    ASSERT_EQ(g.press("/Canvas/LevelComplete/Card/Next"), PressOutcome::Pressed);
    EXPECT_EQ(g.store().ReadInt("CityModeLevelIndex"), level + 1);
    g.driver.runFor(1.2);
}

TEST(CityMode, AfterTheLastCityLevelNextGoesHomeAndLevelSelectionOpensAllFive) {
    MenuGame g;
    g.openLevels("CityMode");
    ASSERT_EQ(g.press("/Canvas/LevelPanel/CityGrid/Level1"), PressOutcome::Pressed);
    g.driver.runFor(4.3);
    const int levels = contentChoices(ModeSelected::CityMode).levels;
    ASSERT_EQ(levels, 5) << "Next goes home after the fifth city level";
    for (int level = 0; level < levels; ++level) {
        playAndNext(g, level);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(g.engine.scenes().activeScene(), "Main_MenuScene");
    EXPECT_EQ(g.store().ReadInt("CityModeLevelUnlocked"), 5);

    g.driver.runFor(1.0);
    g.openLevels("CityMode");
    EXPECT_EQ(g.store().ReadInt("CityModeLevelUnlocked"), 4) << "pulled back onto the last city level";
    for (int i = 0; i < levels; ++i) {
        SceneObject button = g.find("/Canvas/LevelPanel/CityGrid/Level" + std::to_string(i + 1));
        ASSERT_TRUE(button.alive());
        EXPECT_FALSE(button.child(0).shownSelf()) << "city level " << i + 1 << " is open";
    }
}

}  // namespace
}  // namespace cl::test
