// The game's own off-road levels in the order a player may drive them: the drop-off stop cannot
// catch a bus that comes to it before the pick-up, and it ends the level once the passengers are
// on board.
#include <gtest/gtest.h>

#include <string>

#include "level/Player.h"
#include "platform/physics/RigidBody.h"
#include "support/ContentCounts.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

class OffroadLevel : public ContentLevel {
public:
    // Started as a player starts it: the engine's button shows the driving controls.
    explicit OffroadLevel(int level) : ContentLevel(ModeSelected::OffroadWorld, level) {
        if (!started) return;
        gp().StartEngineClick();
        driver.step(2);
    }

    std::string root() { return "/Offroad" + std::to_string(gp().LevelIndex); }
    SceneObject stop(const char* name) { return find(root() + "/" + name); }
    bool held() { return bus().getComponent<RigidBody>()->kinematic(); }
    bool controlsShown() { return find("/Canvas/AllControlls").shownInHierarchy(); }
    // Puts the bus on a stop's bay, as if driven there, and lets the triggers see it.
    void standAt(SceneObject s) {
        bus().setPosition(s.child(0).position());
        bus().setRotation(s.child(0).rotation());
        driver.step(5);
    }
};

TEST(DropOffOrder, ComingToTheDropOffFirstNeitherHoldsTheBusNorHidesTheControls) {
    const int levels = contentChoices(ModeSelected::OffroadWorld).levels;
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("off-road level " + std::to_string(level));
        OffroadLevel g(level);
        ASSERT_TRUE(g.started);
        SceneObject drop = g.stop("DropStop");
        ASSERT_TRUE(drop.alive());
        ASSERT_TRUE(g.controlsShown());
        EXPECT_FALSE(drop.shownInHierarchy());
        g.standAt(drop);
        g.driver.runFor(3.0);  // past the door's and the walk-out's waits
        EXPECT_FALSE(g.held());
        EXPECT_TRUE(g.controlsShown());
    }
}

TEST(DropOffOrder, AfterThePickUpTheDropOffShowsAndEndsTheLevel) {
    OffroadLevel g(0);
    ASSERT_TRUE(g.started);
    SceneObject pick = g.stop("PickStop");
    SceneObject drop = g.stop("DropStop");
    g.standAt(drop);  // too early: nothing happens there
    g.standAt(pick);
    EXPECT_TRUE(g.held());
    ASSERT_TRUE(g.driver.runUntil([&] { return drop.shownInHierarchy(); }, 5.0));
    Player* p = g.bus().getComponent<Player>();
    ASSERT_TRUE(g.driver.runUntil([&] { return p->isInFinish && !g.held(); }, 20.0));
    EXPECT_TRUE(g.controlsShown());
    g.standAt(drop);
    EXPECT_TRUE(g.held());
    EXPECT_TRUE(g.driver.runUntil([&] { return g.store().ReadString("GameOver") == "LevelComplete"; }, 30.0));
}

}  // namespace
}  // namespace cl::test
