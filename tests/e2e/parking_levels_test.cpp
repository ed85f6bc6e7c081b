// The parking levels of the game's own content: every one is winnable with every bus, the
// autopilot parking in the marked bay with at least 30 % of the time left, and the cones,
// barriers and parked cars really are failure zones.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <glm/gtc/quaternion.hpp>

#include "players/Autopilot.h"
#include "level/GamePlayScript_.h"
#include "level/ParkingBay.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleController.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/AutoplayRun.h"
#include "support/ContentCounts.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(ParkingLevels, EveryLevelIsParkedWithEveryBusWithTimeToSpare) {
    log::setEcho(false);
    forEveryLevelAndBus(ModeSelected::Parking, [](int level, int bus) {
        AutoplayRun run = autoplayLevel(ModeSelected::Parking, level, bus);
        const AutoplayResult& r = run.result;
        const std::string& what = run.story;
        // The first outcome stands, so a completion means no cone, barrier or parked car was touched.
        EXPECT_TRUE(r.completed()) << what;
        EXPECT_EQ(r.stopsReached, 0) << what;
        EXPECT_GT(r.timeLimit, 0.0f) << what;
        EXPECT_GE(r.secondsLeft, 0.3f * r.timeLimit) << what;
        std::cout << "parking level " << level << " bus " << bus << ": " << r.secondsLeft << " of " << r.timeLimit
                  << " s left\n";
    });
}

struct HazardCase {
    int level;         // the lot it stands in
    const char* path;  // one with open ground on its -z side
    float reach;       // how far the failure zone reaches out towards the bus, metres
    const char* reason;  // what the failure card says
};

// Square behind a hazard, facing +z, and straight on into it: the level fails as the bus's nose
// (6 m ahead of its centre) reaches the hazard's zone, and the bay never counts.
TEST(ParkingLevels, DrivingIntoAConeABarrierAParkedCarOrBusOrAWallFailsTheLevel) {
    log::setEcho(false);
    const HazardCase cases[] = {{0, "/Parking0/Cone", 0.4f, "You hit a cone."},
                                {0, "/Parking0/Barrier", 0.35f, "You hit a barrier."},
                                {0, "/Parking0/ParkedCar", 2.35f, "You hit a parked car."},
                                {4, "/Parking4/ParkedBus", 6.15f, "You hit a parked bus."},
                                {5, "/Parking5/Wall[4]", 0.25f, "You hit a wall."}};
    for (const HazardCase& c : cases) {
        SCOPED_TRACE(c.path);
        TempDir dir;
        Engine engine;
        installGame(engine,
                    GameSetupOptions{.dataDir = dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR, .offline = true});
        SaveStore& store = engine.service<SaveStore>();
        GameManager& gm = GameManager::Instance(engine);
        gm.SelectedMode_ = ModeSelected::Parking;
        store.WriteInt(gm.levelIndexKey(ModeSelected::Parking), c.level);
        store.WriteInt("Vehicle", 0);
        HeadlessDriver driver(engine);
        ASSERT_TRUE(engine.scenes().load("Game_PlayScene"));
        ASSERT_TRUE(driver.runUntil(
            [&] { return GamePlayScript_::instance(engine) && GamePlayScript_::instance(engine)->levelStarted(); }, 3.0));
        driver.step(2);
        SceneObject bus = GamePlayScript_::instance(engine)->ActiveVehicle;
        auto* vc = bus.getComponent<VehicleController>();
        ASSERT_NE(vc, nullptr);
        SceneObject hazard = engine.find(c.path);
        ASSERT_TRUE(hazard.alive());
        ASSERT_EQ(hazard.tag(), "fail");
        auto* bay = engine.find("/Parking" + std::to_string(c.level) + "/TargetBay").getComponent<ParkingBay>();
        ASSERT_NE(bay, nullptr);
        bus.setPosition(hazard.position() + glm::vec3(0.0f, 0.3f, -14.0f));
        bus.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        vc->startEngine();
        // Looked at every frame: the results scene replaces the level soon after it ends.
        bool parked = true;
        float ahead = 0.0f;  // from the bus's centre to the hazard's
        bool ended = driver.runUntil([&] {
            GamePlayScript_* level = GamePlayScript_::instance(engine).get();
            if (!level || !hazard.alive()) return true;
            ahead = hazard.position().z - bus.position().z;
            parked = bay->parked();
            if (level->levelEnded()) return true;
            VehicleInput in;
            in.throttle = 0.5f;
            vc->drive(in);
            return false;
        }, 30.0);
        ASSERT_TRUE(ended);
        EXPECT_EQ(store.ReadString("GameOver"), "LevelFailed");
        EXPECT_EQ(store.ReadString("FailReason"), c.reason);
        EXPECT_NEAR(ahead, 6.0f + c.reach, 0.6f);
        EXPECT_FALSE(parked);
        engine.shutdown();
    }
}

}  // namespace
}  // namespace cl::test
