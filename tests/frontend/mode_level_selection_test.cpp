// Mode and level selection on the real menu scene: which grid and mode each button gives, the
// unlock state read, initialised and kept inside each grid, the newest level's shine, locked
// presses, the road into a level and a scene that cannot be loaded.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "platform/content/ContentLibrary.h"
#include "platform/ui/Effects.h"
#include "setup/LevelChoice.h"
#include "support/ContentCounts.h"

namespace cl::test {
namespace {

using M = ModeSelected;

// One row ties a mode button and the grid it opens to the mode it selects and to the store key
// holding that mode's unlocked level. Grid names are stored bare; the tests put the levels panel's
// path in front of them.
struct ModeCase {
    const char* button;
    const char* grid;
    M mode;
    const char* unlockedKey;
};
// Several tests pick rows by position: 0 is off-road, 1 parking and 2 city. Reordering the table
// would silently change what they check, so a new mode belongs at the end.
const ModeCase kModes[] = {
    {"OffroadMode", "OffroadGrid", M::OffroadWorld, "LevelUnlocked"},
    {"ParkingMode", "ParkingGrid", M::Parking, "ParkingLevelUnlocked"},
    {"CityMode", "CityGrid", M::CityMode, "CityModeLevelUnlocked"},
};

// The index counts from 0 as the store does, while the buttons are named from 1, so index 0 of
// CityGrid gives a path ending in "CityGrid/Level1".
std::string levelButton(const char* grid, int index) {
    return std::string(menu::levels) + "/" + grid + "/Level" + std::to_string(index + 1);
}

// The level buttons level selection holds for the mode of a grid.
int buttonCount(MenuGame& g, M mode) {
    auto* ls = g.find("/LevelSelection").getComponent<LevelSelectionScript_>();
    // A mode other than off-road or parking falls through to the city list, so a fourth mode would
    // need its own branch here.
    const auto& list = mode == M::OffroadWorld ? ls->TotalLevels
                       : mode == M::Parking    ? ls->TotalParkingLevels
                                               : ls->TotalLevelsCity;
    return static_cast<int>(list.size());
}

// Relies on the lock overlay being the button's first child. It asks for the overlay's own flag
// rather than for what is on screen, so it can also be used on a grid that is hidden at the
// moment.
bool locked(MenuGame& g, const char* grid, int index) {
    return g.find(levelButton(grid, index)).child(0).shownSelf();
}

// A button without the effect counts as not shining, so a false result does not tell a missing
// effect from a disabled one.
bool shining(MenuGame& g, const char* grid, int index) {
    auto* s = g.find(levelButton(grid, index)).getComponent<ShineEffect>();
    return s && s->enabled();
}

// A new game is built for each row, so the grid, the mode and the stored keys checked below come
// from this row's button and not from the mode tried before it.
TEST(ModeSelection, EachButtonOpensItsGridSetsItsModeAndOpensOnlyLevelOneOnAFreshInstall) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.button);
        MenuGame g;
        g.openLevels(c.button);
        EXPECT_EQ(GameManager::Instance(g.engine).SelectedMode_, c.mode);
        // The names are compared as pointers, not as text. That works because both rows come from
        // kModes; a name taken from another array could compare unequal although it reads the
        // same.
        for (const ModeCase& other : kModes)
            EXPECT_EQ(g.shown(std::string(menu::levels) + "/" + other.grid), other.grid == c.grid) << other.grid;
        EXPECT_FALSE(g.shown(menu::modes));
        // The key has to exist as well as read 0: opening the grid must write the starting value.
        // 0 means that just the level at index 0 is open.
        EXPECT_TRUE(g.store().Contains(c.unlockedKey));
        EXPECT_EQ(g.store().ReadInt(c.unlockedKey), 0);
        EXPECT_FALSE(locked(g, c.grid, 0));
        EXPECT_TRUE(shining(g, c.grid, 0));
        EXPECT_TRUE(locked(g, c.grid, 1));
        EXPECT_FALSE(shining(g, c.grid, 1));
        // A locked level only shows the notice.
        EXPECT_EQ(g.press(levelButton(c.grid, 1)), PressOutcome::Pressed);
        EXPECT_TRUE(g.shown(menu::lockPanel));
        EXPECT_FALSE(g.shown(menu::loading));
        // The refused press must not leave a chosen level behind either, so this mode's index key
        // is still absent from the store.
        EXPECT_FALSE(g.store().Contains(GameManager::Instance(g.engine).levelIndexKey(c.mode)));
    }
}

TEST(ModeSelection, TheBalanceIsSetOnceAndAnotherModeAfterBackChecksItsOwnLocks) {
    MenuGame g({.ints = {{"TotalEarning", 450}, {"ParkingLevelUnlocked", 2}}});
    g.openLevels("OffroadMode");
    EXPECT_EQ(g.text("/Canvas/ModePanel/TopBar/Coins/totalEarningTxt"), "$450 ");
    EXPECT_EQ(g.text("/Canvas/LevelPanel/TopBar/Coins/totalEarningTxt"), "$450 ");
    // Two is stored for parking, yet its second level still shows the lock: opening the off-road
    // grid has not applied the parking state.
    EXPECT_TRUE(locked(g, "ParkingGrid", 1));
    // Changes the balance behind the labels. They must still read $450 after going back, which
    // shows that returning to the mode panel does not read the store again.
    g.store().WriteInt("TotalEarning", 999);
    EXPECT_EQ(g.press("/Canvas/LevelPanel/TopBar/Back"), PressOutcome::Pressed);
    EXPECT_TRUE(g.shown(menu::modes));
    EXPECT_FALSE(g.shown("/Canvas/LevelPanel/OffroadGrid"));
    EXPECT_EQ(g.text("/Canvas/ModePanel/TopBar/Coins/totalEarningTxt"), "$450 ");
    EXPECT_EQ(g.press("/Canvas/ModePanel/ParkingMode"), PressOutcome::Pressed);
    g.driver.runFor(1.6);
    EXPECT_EQ(GameManager::Instance(g.engine).SelectedMode_, M::Parking);
    // A stored 2 opens indexes 0, 1 and 2, and the shine belongs to the highest of them.
    EXPECT_FALSE(locked(g, "ParkingGrid", 1));
    EXPECT_FALSE(locked(g, "ParkingGrid", 2));
    EXPECT_TRUE(shining(g, "ParkingGrid", 2));
}

TEST(ModeSelection, BackPlaysItsClickWithThePanelChangeHalfASecondOn) {
    MenuGame g;
    g.openModes();
    auto& audio = g.engine.service<AudioSystem>();
    // Counted once the mode panel is open, so sounds from the way there do not disturb the
    // comparison.
    std::size_t before = audio.played().size();
    EXPECT_EQ(g.press("/Canvas/ModePanel/TopBar/Back"), PressOutcome::Pressed);
    // The checks at 0.4 s and 0.6 s enclose the half second from both sides: before it neither the
    // click nor the panel change has come, after it both have.
    g.driver.runFor(0.4);
    EXPECT_EQ(audio.played().size(), before);
    EXPECT_TRUE(g.shown(menu::modes));
    g.driver.runFor(0.2);
    ASSERT_EQ(audio.played().size(), before + 1);
    EXPECT_EQ(audio.played().back().clip, "click");
    EXPECT_FALSE(g.shown(menu::modes));
    EXPECT_TRUE(g.shown(menu::garage));
}

TEST(LevelSelection, TheUnlockedCountIsKeptInsideEveryGridAfterItsLastLevel) {
    // Holds a reference to the table row, which is fine because kModes lives for the whole
    // program.
    struct Case {
        const ModeCase& mode;
        int stored;
        int after;  // -1: the grid's last level
    };
    // The stored value is the index of the newest open level, so the largest valid one is the
    // button count less one. With five off-road levels a stored 5 comes back as 4, and so would a
    // 40.
    const Case cases[] = {
        {kModes[2], 5, 4},    // city: after its fifth level
        {kModes[0], 5, -1},   // off-road: one past its last level
        {kModes[1], contentChoices(M::Parking).levels, -1},  // parking: one past its last level
        {kModes[1], 40, -1},  // far past (an old save)
        {kModes[0], 2, 2},    // inside: as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode.button) + " " + std::to_string(c.stored));
        MenuGame g({.ints = {{c.mode.unlockedKey, c.stored}}});
        g.openLevels(c.mode.button);
        int buttons = buttonCount(g, c.mode.mode);
        // The last index is known only once the menu is running, so the rows say -1 and it is
        // worked out here.
        int want = c.after < 0 ? buttons - 1 : c.after;
        EXPECT_EQ(g.store().ReadInt(c.mode.unlockedKey), want);
        // Checks the whole grid and not just its edge: with five buttons and want at 2, indexes 0
        // to 2 are open and 3 and 4 locked.
        for (int i = 0; i < buttons; ++i) EXPECT_EQ(locked(g, c.mode.grid, i), i > want) << i;
        EXPECT_TRUE(shining(g, c.mode.grid, want));
    }
}

TEST(LevelSelection, TheGridsHoldAsManyLevelsAsTheGameplaySceneLists) {
    ContentLibrary content(COACHLINE_SOURCE_CONTENT_DIR, gameTypes());
    MenuGame g;
    // Just off-road and parking are compared here; the city grid takes no part.
    for (const ModeCase& c : {kModes[0], kModes[1]}) {
        std::string problem;
        auto choices = levelChoices(content, c.mode, problem);
        // Has to stop the test on failure, because choices is dereferenced right after it; problem
        // then carries the reason.
        ASSERT_TRUE(choices) << problem;
        EXPECT_EQ(buttonCount(g, c.mode), choices->levels) << c.grid;
        // Each of them a button of that grid, its lock overlay first.
        for (int i = 0; i < choices->levels; ++i) EXPECT_EQ(g.find(levelButton(c.grid, i)).child(0).name(), "Lock");
    }
}

TEST(LevelSelection, AnOpenLevelWritesOnlyItsModesKeyAndLoadsFourSecondsOnBehindTheLoadingPanel) {
    // The other two modes get indexes that differ from the level pressed below, so a write to the
    // wrong key would show. The stored 2 leaves index 3 as the first locked level.
    MenuGame g({.ints = {{"LevelUnlocked", 2}, {"ParkingLevelIndex", 1}, {"CityModeLevelIndex", 3}}});
    g.openLevels("OffroadMode");
    int interstitials = g.ads().interstitialRequests;
    EXPECT_EQ(g.press(levelButton("OffroadGrid", 3)), PressOutcome::Pressed);
    EXPECT_TRUE(g.shown(menu::lockPanel));
    // The notice covers the grid until it is closed.
    EXPECT_EQ(g.press(levelButton("OffroadGrid", 2)), PressOutcome::Covered);
    EXPECT_EQ(g.press(std::string(menu::lockPanel) + "/Card/OK"), PressOutcome::Pressed);
    EXPECT_EQ(g.press(levelButton("OffroadGrid", 2)), PressOutcome::Pressed);  // the newest open one
    EXPECT_FALSE(g.shown(menu::lockPanel));
    EXPECT_TRUE(g.shown(menu::loading));
    EXPECT_EQ(g.store().ReadInt("LevelIndex"), 2);
    EXPECT_EQ(g.store().ReadInt("ParkingLevelIndex"), 1);
    EXPECT_EQ(g.store().ReadInt("CityModeLevelIndex"), 3);
    EXPECT_EQ(g.events().back(), "level_select_2");
    // From the accepted press the checks fall at 1.9, 2.1, 3.9 and 4.2 s. The interstitial must be
    // asked for between the first two and the scene loaded between the last two.
    g.driver.runFor(1.9);
    EXPECT_EQ(g.ads().interstitialRequests, interstitials);
    g.driver.runFor(0.2);
    EXPECT_EQ(g.ads().interstitialRequests, interstitials + 1);
    EXPECT_TRUE(g.house().bannerShown(1));
    g.driver.runFor(1.8);
    EXPECT_EQ(g.playLoads, 0);
    g.driver.runFor(0.3);
    EXPECT_EQ(g.playLoads, 1);
    EXPECT_EQ(g.engine.scenes().activeScene(), "Game_PlayScene");
}

// A scene whose file is there but does not read.
class UnloadableScene : public SceneSource {
public:
    // Fails in the way the loader has to cope with: no scene is returned and error says why.
    std::unique_ptr<PreparedScene> prepare(const std::function<void(float)>&, std::string& error) override {
        error = "damaged";
        return nullptr;
    }
    // Has nothing to do, since prepare never hands out a scene to build.
    void build(Engine&, PreparedScene&) override {}
};

TEST(LevelSelection, ParkingAndCitySendNoSelectEventAndAMissingSceneLeavesThePlayerOnTheGrid) {
    for (const ModeCase& c : {kModes[1], kModes[2]}) {
        SCOPED_TRACE(c.button);
        MenuGame g;
        g.openLevels(c.button);
        std::size_t events = g.events().size();
        EXPECT_EQ(g.press(levelButton(c.grid, 0)), PressOutcome::Pressed);
        // Long enough for the four-second wait and the load after it.
        g.driver.runFor(4.3);
        EXPECT_EQ(g.events().size(), events);
        // Parking is finished once its scene has loaded; the rest of the loop body concerns the
        // city scene.
        if (c.mode == M::Parking) {
            EXPECT_EQ(g.playLoads, 1);
            continue;
        }
        EXPECT_EQ(g.engine.scenes().activeScene(), "Game_PlayCity");

        // A city scene that cannot be loaded: the cover goes, the grid is there to press again.
        MenuGame broken;
        // Registered under the name city mode loads, and before the level is pressed, so the press
        // runs into the failing source.
        broken.engine.scenes().registerScene("Game_PlayCity", std::make_shared<UnloadableScene>());
        broken.openLevels(c.button);
        EXPECT_EQ(broken.press(levelButton(c.grid, 0)), PressOutcome::Pressed);
        broken.driver.runFor(4.3);
        EXPECT_EQ(broken.engine.scenes().activeScene(), "Main_MenuScene");
        EXPECT_FALSE(broken.shown(menu::loading));
        EXPECT_TRUE(broken.shown("/Canvas/LevelPanel/CityGrid"));
        EXPECT_TRUE(log::contains("the scene \"Game_PlayCity\" could not be loaded"));
        // Pressed rather than Covered proves that nothing is left lying over the grid, and the
        // loading panel coming up again shows that a second attempt really starts.
        EXPECT_EQ(broken.press(levelButton(c.grid, 0)), PressOutcome::Pressed);
        EXPECT_TRUE(broken.shown(menu::loading));
    }
}

}  // namespace
}  // namespace cl::test
