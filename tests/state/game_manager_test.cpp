/*
 * Checks that GameManager belongs to an Engine, keeps the chosen mode while scenes come and go,
 * and ties each mode to its save keys and gameplay scene. The tests reach it through
 * Instance(engine), which gives the same object for the same engine, so a mode set in one scene
 * can be read in the next. The last test walks a table of the modes and then pins their numbers.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "state/GameManager.h"

namespace cl {
namespace {

TEST(GameManager, IsOneInstancePerGameStartingInCityModeWithDistinctKeys) {
    Engine engine, other;
    GameManager& gm = GameManager::Instance(engine);
    EXPECT_EQ(&gm, &GameManager::Instance(engine));
    EXPECT_NE(&gm, &GameManager::Instance(other));
    EXPECT_EQ(gm.SelectedMode_, ModeSelected::CityMode);
    // The flag key is ours to choose; it must not collide with any other key of the game.
    const std::set<std::string> otherKeys = {
        "LevelIndex", "ParkingLevelIndex", "CityModeLevelIndex", "LevelUnlocked",
        "ParkingLevelUnlocked", "CityModeLevelUnlocked", "GameOver", "Earning", "Time",
        "TotalEarning", "Vehicle", "texture", "Vehicle1", "Vehicle2", "Vehicle3", "Vehicle4",
        "Vehicle5", "Vehicle6", "IntroShow", "IntroShowCity", "Demo", "MusicVolume",
        "SoundVolume", "MusicTurned", "VolumeTurned", "ControlIndex", "SoundSetting",
        "UserInput", "AvataarSelected_", "GenderrSelected_", "AvatarSet_", "LastPressedTime",
        "LastRewardTime", "LastReward", "DebugTime", "MY_REWARD_KEY"};
    // The match is on the exact string, and the list is kept by hand: a key added to the game is
    // covered here once it is added to the set as well.
    EXPECT_FALSE(otherKeys.count(gm.FlagSelected_));
    EXPECT_NE(gm.FlagSelected_, gm.AvatarSelected_);
}

// The chosen mode is what the gameplay and results scenes read after the mode screen has gone.
TEST(GameManager, TheChosenModeOutlivesSceneLoads) {
    Engine engine;
    HeadlessDriver driver(engine);
    engine.scenes().registerScene("A", [](Engine& e) { e.createObject("a"); });
    engine.scenes().registerScene("B", [](Engine& e) { e.createObject("b"); });
    ASSERT_TRUE(engine.scenes().load("A"));
    driver.step(1);
    // Parking differs from the CityMode a new instance starts with, so an instance made again
    // during the load would show up below.
    GameManager::Instance(engine).SelectedMode_ = ModeSelected::Parking;
    ASSERT_TRUE(engine.scenes().load("B"));
    driver.step(2);
    // Proves that scene B really came in; without it the mode check could pass with no scene
    // change at all.
    ASSERT_TRUE(engine.find("/b").alive());
    EXPECT_EQ(GameManager::Instance(engine).SelectedMode_, ModeSelected::Parking);
}

TEST(ModeSelected, EachModeHasItsKeysAndScene) {
    struct Case { ModeSelected mode; const char* index; const char* unlocked; const char* scene; };
    // Two modes share Game_PlayScene, so the scene name alone does not tell which mode is being
    // played; the keys do.
    const Case cases[] = {
        {ModeSelected::OffroadWorld, "LevelIndex", "LevelUnlocked", "Game_PlayScene"},
        {ModeSelected::Parking, "ParkingLevelIndex", "ParkingLevelUnlocked", "Game_PlayScene"},
        {ModeSelected::CityMode, "CityModeLevelIndex", "CityModeLevelUnlocked", "Game_PlayCity"},
    };
    Engine engine;
    GameManager& gm = GameManager::Instance(engine);
    for (const Case& c : cases) {
        EXPECT_EQ(gameplayScene(c.mode), c.scene);
        EXPECT_EQ(gm.levelIndexKey(c.mode), c.index);
        EXPECT_EQ(gm.levelUnlockedKey(c.mode), c.unlocked);
        // Goes from mode to name and back, so a name that the parser does not know fails here.
        EXPECT_EQ(parseModeName(modeName(c.mode)), c.mode);
    }
    EXPECT_EQ(static_cast<int>(ModeSelected::CityMode), 0);
    EXPECT_EQ(static_cast<int>(ModeSelected::OffroadWorld), 1);
    EXPECT_EQ(static_cast<int>(ModeSelected::Parking), 2);
    EXPECT_FALSE(parseModeName("space"));
}

}  // namespace
}  // namespace cl
