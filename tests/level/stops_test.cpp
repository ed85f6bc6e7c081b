// Stops and passengers: arrival, boarding, the door cycle, walk-out, and the end of the level.
#include <gtest/gtest.h>

#include "LevelGame.h"

namespace cl::test {
namespace {

// Looks through the door's whole history, so a state it has already left still counts. A false
// result means it has not been entered so far.
bool doorEntered(LevelGame& g, const std::string& state) {
    for (auto& s : g.player()->BusDoor->history())
        if (s == state) return true;
    return false;
}

int playCount(LevelGame& g, const char* clip) { return g.engine.service<AudioSystem>().playCount(clip); }

TEST(Stops, ArrivalHoldsTheBusInTheBayAndFiresOnce) {
    LevelGame g;
    // Arrives three units off the stop's centre, so the later distance check shows that the stop
    // itself moved the bus into the bay, the position of its first child.
    g.driveTo(where::pickStop + glm::vec3(0.0f, 0.0f, 3.0f));
    SceneObject stop = g.find(g.level() + "/PickStop");
    EXPECT_EQ(playCount(g, "checkpoint"), 1);
    EXPECT_TRUE(g.busHeld());
    EXPECT_FALSE(g.shown(g.level() + "/PickStop/Marker"));
    EXPECT_FALSE(stop.getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(stop.tag(), "Parking");
    EXPECT_NEAR(glm::distance(g.bus().position(), stop.child(0).position()), 0.0f, 0.05f);
    EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
    EXPECT_FALSE(g.drivingCameraOn());
    EXPECT_TRUE(g.shown("/Bus0/StopCam"));
    EXPECT_FALSE(doorEntered(g, "Open"));
    // The door opens about 1.4 s after arrival, not on it; a test that needs it open has to run
    // past that.
    g.driver.runFor(1.5);
    EXPECT_TRUE(doorEntered(g, "Open"));
    EXPECT_EQ(playCount(g, "door"), 1);

    // Leaving and coming back does not fire the stop again.
    g.bus().setPosition(where::away);
    // Steps while away let the bus leave the trigger; without them the return would be no new
    // entry and the check would prove nothing.
    g.driver.step(3);
    g.bus().setPosition(stop.child(0).position());
    g.driver.step(3);
    EXPECT_EQ(playCount(g, "checkpoint"), 1);
}

// Follows one whole trip. counter_ rises to TotalPassenger while boarding and falls to 0 while
// they get off, and reaching either end sets off the next delayed stage.
TEST(Stops, PassengersBoardTheDoorClosesAndTheBusLeavesThenTheDropOffEndsTheLevel) {
    LevelGame g({.levelIndex = 3});
    Player* p = g.player();
    g.driveTo(where::pickStop);
    g.driver.runFor(2.95);  // 1.4 s to the door, 1.5 s more to the pick-up
    EXPECT_EQ(p->TotalPassenger, 3);
    EXPECT_TRUE(g.find(g.level() + "/Waiting0").getComponent<PathFollower>()->isMoving());
    ASSERT_TRUE(g.driver.runUntil([&] { return p->counter_ == 3; }, 10.0));
    EXPECT_EQ(p->TempCharacter.size(), 3u);
    EXPECT_FALSE(g.shown(g.level() + "/Waiting0"));
    EXPECT_TRUE(doorEntered(g, "Close"));
    EXPECT_TRUE(g.busHeld());
    // The bus is released about 2.5 s after the last passenger is aboard: still held at 2.4 s,
    // free at 2.6 s. isInFinish turns true at that point, and the drop-off relies on it.
    g.driver.runFor(2.4);
    EXPECT_FALSE(p->isInFinish);
    g.driver.runFor(0.2);
    EXPECT_TRUE(p->isInFinish);
    EXPECT_FALSE(g.busHeld());
    EXPECT_TRUE(g.shown("/Canvas/AllControlls"));
    EXPECT_TRUE(g.drivingCameraOn());
    EXPECT_FALSE(g.shown("/Bus0/StopCam"));

    // Leaves just the drop-off's own "Passenger : " lines for the comparison below.
    log::clearRecent();
    g.driveTo(where::dropStop);
    // The door takes 1.4 s and the first passenger follows at once; the second is due at 2.1 s, so
    // 1.45 s sees one and 2.15 s sees two.
    g.driver.runFor(1.45);
    EXPECT_EQ(p->Character.size(), 1u);  // the first at once, then 0.7 s apart
    g.driver.runFor(0.7);
    EXPECT_EQ(p->Character.size(), 2u);
    ASSERT_TRUE(g.driver.runUntil([&] { return p->counter_ == 0; }, 10.0));
    EXPECT_EQ(p->Character.size(), 3u);
    EXPECT_EQ(g.linesStartingWith("Passenger : "),
              (std::vector<std::string>{"Passenger : 2", "Passenger : 1", "Passenger : 0"}));
    SceneObject out = p->Character[0];
    EXPECT_FALSE(out.parent().alive());  // detached, standing where its walk ended
    EXPECT_TRUE(out.shownInHierarchy());
    // An empty bus does not end the level on the spot; the result is stored and the results scene
    // loaded within the next 2.6 s.
    EXPECT_EQ(g.resultsLoads, 0);
    g.driver.runFor(2.6);
    EXPECT_EQ(g.store().ReadString("GameOver"), "LevelComplete");
    EXPECT_EQ(g.store().ReadInt("Earning"), 203);
    EXPECT_EQ(g.resultsLoads, 1);
}

TEST(Stops, TheLastCityLevelShowsTheEndOfCityModeInsteadOfCompleting) {
    LevelGame g({.mode = ModeSelected::CityMode, .levelIndex = 4});
    Player* p = g.player();
    // These three fields stand in for a completed pick-up: isInFinish marks the boarding as done
    // and the two counts agree.
    p->isInFinish = true;  // already carrying passengers
    p->counter_ = 3;
    p->TotalPassenger = 3;
    g.driveTo(where::dropStop);
    ASSERT_TRUE(g.driver.runUntil([&] { return p->counter_ == 0; }, 12.0));
    // Longer than the 2.6 s in which an ordinary level completes, so a missing GameOver is not
    // merely a late one.
    g.driver.runFor(3.0);
    EXPECT_TRUE(g.gp()->EndCityMode_.shownSelf());
    EXPECT_FALSE(g.store().Contains("GameOver"));
    EXPECT_EQ(g.resultsLoads, 0);
}

struct WalkOutCase {
    ModeSelected mode;
    int level;
    bool ownPassengers;  // the level entry names its own passenger templates
    bool walks;
};

// By index, as far as the ten CharacterLvl lists (off-road) or the five city levels go; a level
// entry with passengers of its own walks them out wherever it stands; parking never walks out.
TEST(Stops, TheWalkOutDependsOnModeLevelIndexAndTheLevelsOwnPassengers) {
    // Index 9 is the tenth off-road list and 4 the fifth city level, so 10 and 5 lie one past the
    // end. Those two walk only once the level has passengers of its own, and Parking does not even
    // then.
    const WalkOutCase cases[] = {
        {ModeSelected::OffroadWorld, 9, false, true}, {ModeSelected::OffroadWorld, 10, false, false},
        {ModeSelected::CityMode, 4, false, true},     {ModeSelected::CityMode, 5, false, false},
        {ModeSelected::Parking, 0, false, false},     {ModeSelected::OffroadWorld, 10, true, true},
        {ModeSelected::CityMode, 5, true, true},      {ModeSelected::Parking, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + " " + std::to_string(c.level) + (c.ownPassengers ? " own" : ""));
        LevelGame g({.mode = c.mode, .levelIndex = c.level});
        GamePlayScript_& gp = *g.gp();
        if (c.ownPassengers) {
            // Must come before the lists are cleared, since it fills the level's passengers from
            // CharacterLvl1. With the lists empty afterwards, a walk-out can only come from the
            // level entry.
            gp.levelList()[static_cast<std::size_t>(c.level)].passengers = gp.CharacterLvl1;
            for (auto* list : {&gp.CharacterLvl1, &gp.CharacterLvl10}) list->clear();
        }
        g.player()->TotalPassenger = 2;
        g.player()->counter_ = 2;
        g.driveTo(where::dropStop);
        // Past the 1.4 s door delay, so the first passenger would be out by now if there were a
        // walk-out.
        g.driver.runFor(2.0);
        EXPECT_EQ(g.player()->Character.empty(), !c.walks);
        EXPECT_TRUE(g.busHeld());
    }
}

struct FlagsCase {
    bool pick, drop;
    bool boards;
};

// With both flags the three passengers board and nobody walks out. With neither, the door still
// opens but no later stage follows, so the bus is held even after 14 s.
TEST(Stops, PickUpWinsOverDropOffAndAStopWithNeitherHoldsTheBus) {
    const FlagsCase cases[] = {{true, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick ? "both flags" : "neither flag");
        LevelSceneOptions so;
        so.pickPoint = c.pick;
        so.dropPoint = c.drop;
        LevelGame g({.scene = so});
        g.driveTo(where::pickStop);
        g.driver.runFor(4.0);
        EXPECT_TRUE(doorEntered(g, "Open"));
        EXPECT_EQ(g.player()->TotalPassenger, c.boards ? 3 : 0);
        EXPECT_TRUE(g.player()->Character.empty());
        if (!c.boards) {
            g.driver.runFor(10.0);
            EXPECT_TRUE(g.busHeld());
            EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
        }
    }
}

TEST(Passengers, CountInOnceAndTheDoorClosesAtTheFirstEquality) {
    LevelSceneOptions so;
    so.walkSpeed = 0.01f;  // they stay put; the test counts them in itself
    LevelGame g({.scene = so});
    Player* p = g.player();
    // Two expected but three waiting, so the third finds the count already past equality.
    p->TotalPassenger = 2;
    auto* a = g.find(g.level() + "/Waiting0").getComponent<charcterMovement>();
    auto* b = g.find(g.level() + "/Waiting1").getComponent<charcterMovement>();
    auto* c = g.find(g.level() + "/Waiting2").getComponent<charcterMovement>();
    a->SetParentObj();
    // Counting it again would bring counter_ to 2 and close the door with one passenger aboard.
    a->SetParentObj();  // its end-of-walk event fired twice
    EXPECT_EQ(p->counter_, 1);
    EXPECT_EQ(playCount(g, "door"), 0);
    b->SetParentObj();
    EXPECT_EQ(p->counter_, 2);
    EXPECT_EQ(playCount(g, "door"), 1);
    // The door closes on counter_ == TotalPassenger and not on >=, so going from 2 to 3 plays no
    // second door sound.
    c->SetParentObj();  // a late one adds to the count and closes nothing
    EXPECT_EQ(p->counter_, 3);
    EXPECT_EQ(playCount(g, "door"), 1);
    // The hidden passenger's delayed finish decision still runs.
    g.driver.runFor(2.6);
    EXPECT_TRUE(p->isInFinish);
    EXPECT_FALSE(g.busHeld());
}

TEST(Passengers, APickAndDropMissionRevealsTheDropOffWhenBoardingStarts) {
    LevelSceneOptions so;
    so.pickAndDrop = true;
    LevelGame g({.scene = so});
    EXPECT_FALSE(g.shown(g.level() + "/DropStop"));
    g.driveTo(where::pickStop);
    g.driver.runFor(2.8);
    EXPECT_FALSE(g.shown(g.level() + "/DropStop"));
    g.driver.runFor(0.2);
    EXPECT_TRUE(g.shown(g.level() + "/DropStop"));
    EXPECT_LT(g.player()->counter_, 3);  // before they are on board
}

TEST(Passengers, TooFewTemplatesOrPathsEndTheWalkOutWithALogLine) {
    // Either shortage, two templates or two paths, stops the walk-out at the same place: passenger
    // index 2, the third.
    for (bool fewTemplates : {true, false}) {
        SCOPED_TRACE(fewTemplates ? "two templates" : "two walk-out paths");
        LevelSceneOptions so;
        (fewTemplates ? so.templates : so.outerPaths) = 2;
        LevelGame g({.scene = so});
        g.player()->TotalPassenger = 3;
        g.player()->counter_ = 3;
        g.driveTo(where::dropStop);
        // The third passenger would be due at 2.8 s (1.4 + 0.7 + 0.7), so by 4 s the walk-out has
        // really stopped.
        g.driver.runFor(4.0);
        EXPECT_EQ(g.player()->Character.size(), 2u);
        EXPECT_TRUE(log::contains(fewTemplates ? "passenger template 2" : "OuterPath[2]"));
        // Two of three got off, so counter_ stays at 1 and never reaches the 0 that ends the
        // level; the bus stays held.
        EXPECT_EQ(g.player()->counter_, 1);
        EXPECT_TRUE(g.busHeld());
    }
}

}  // namespace
}  // namespace cl::test
