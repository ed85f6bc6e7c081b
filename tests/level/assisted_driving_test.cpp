// Assisted driving on the code-built level: the bus starts on a straight, flat road with the
// pick-up stop 40 m ahead. The player holds no pedal at all, only the (straight) steering.
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelGame.h"
#include "level/AssistedDriving.h"
#include "services/GameSettings.h"

namespace cl::test {
namespace {

struct AssistedGame : LevelGame {
    explicit AssistedGame(bool assisted) {
        settings::chooseAssistedDriving(engine, assisted);
        gp()->StartEngineClick();
        bus().getComponent<VehicleController>()->startEngine();
        vehicles().input() = VehicleInput{};  // steering straight, no pedal
    }
    VehicleController& vehicle() { return *bus().getComponent<VehicleController>(); }
    float speed() { return vehicle().speedKmh() / 3.6f; }
    AssistedDriving& aid() { return *dynamic_cast<AssistedDriving*>(vehicles().pedalAssist()); }
    float front() { return bus().position().z + 5.5f; }  // the fixture's bus is 11 m long
};

TEST(AssistedDriving, DrivesUpToTheStopAndRollsIntoItSlowlySoTheBoardingStarts) {
    AssistedGame g(true);
    float fastest = 0.0f, lastFree = 0.0f;
    bool slowedForStop = false;
    ASSERT_TRUE(g.driver.runUntil([&] {
        if (g.busHeld()) return true;
        fastest = std::max(fastest, g.speed());
        lastFree = g.speed();
        slowedForStop |= g.aid().reason() == AssistedDriving::Reason::Stop;
        return false;
    }, 30.0)) << "the bus never reached the stop; it stands at z " << g.bus().position().z;
    EXPECT_GT(fastest, 4.0f) << "it drove, not crept, on the way";
    EXPECT_TRUE(slowedForStop);
    EXPECT_LT(lastFree, 3.5f) << "it rolled into the stop at a walking pace";
    // The stop took the bus as it does from any driver: the passengers start boarding.
    g.driver.runUntil([&] { return g.player()->TotalPassenger > 0; }, 4.0);
    EXPECT_EQ(g.player()->TotalPassenger, 3);
}

TEST(AssistedDriving, OffItLeavesThePedalsToThePlayer) {
    AssistedGame g(false);
    g.driver.runUntil([] { return false; }, 5.0);
    EXPECT_LT(std::abs(g.bus().position().z - where::start.z), 0.5f) << "no pedal, no movement";
    // A pedal the player holds wins over the aid as well.
    settings::chooseAssistedDriving(g.engine, true);
    g.vehicles().input().brake = 1.0f;
    g.driver.runUntil([] { return false; }, 3.0);
    EXPECT_EQ(g.vehicle().gear(), -1) << "the brake held at a standstill selects reverse, as without the aid";
    EXPECT_LT(g.bus().position().z, where::start.z - 0.5f);
}

TEST(AssistedDriving, StopsShortOfWhatStandsAheadAndDrivesOnWhenItHasGone) {
    AssistedGame g(true);
    // A crate across the road halfway to the stop.
    SceneObject crate = g.engine.createObject("Crate");
    crate.setPosition({0.0f, 1.0f, 22.0f});
    crate.addComponent<BoxCollider>()->size = {3.0f, 2.0f, 1.0f};
    g.driver.runUntil([] { return false; }, 20.0);
    EXPECT_EQ(g.aid().reason(), AssistedDriving::Reason::Obstacle);
    EXPECT_EQ(g.aid().obstacle(), crate);
    EXPECT_LT(g.speed(), 0.2f);
    EXPECT_LT(g.front(), 21.5f - 1.0f) << "the bumper stays clear of the crate";
    EXPECT_GT(g.front(), 21.5f - 6.0f) << "it drove up to the crate, it did not stop far off";
    EXPECT_GE(g.vehicle().gear(), 1) << "standing still under the aid never selects reverse";
    EXPECT_FALSE(g.busHeld());

    g.engine.destroy(crate);
    ASSERT_TRUE(g.driver.runUntil([&] { return g.busHeld(); }, 30.0)) << "the road is clear: on to the stop";
}

}  // namespace
}  // namespace cl::test
