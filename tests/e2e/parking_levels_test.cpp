// The parking levels of the game's own content: every one is winnable with every bus, the
// autopilot parking in the marked bay with at least 30 % of the time left, and the cones round
// the lanes really are failure zones.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <glm/geometric.hpp>

#include "autopilot/Autopilot.h"
#include "level/GamePlayScript_.h"
#include "level/ParkingBay.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleController.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(ParkingLevels, EveryLevelIsParkedWithEveryBusWithTimeToSpare) {
    log::setEcho(false);
    for (int level = 0; level < 3; ++level) {
        for (int bus = 0; bus < 3; ++bus) {
            TempDir dir;
            AutoplayOptions o;
            o.mode = ModeSelected::Parking;
            o.level = level;
            o.bus = bus;
            o.dataDir = dir.path();
            o.contentDir = COACHLINE_SOURCE_CONTENT_DIR;
            o.offline = true;
            std::ostringstream progress;
            o.progress = [&progress](const std::string& line) { progress << line << '\n'; };
            AutoplayResult r = runAutoplay(o);
            std::string what = "parking level " + std::to_string(level) + " bus " + std::to_string(bus) + "\n" +
                               progress.str() + resultLine(o, r);
            // The first outcome stands, so a completion means no cone, barrier or parked car was touched.
            EXPECT_TRUE(r.completed()) << what;
            EXPECT_EQ(r.stopsReached, 0) << what;
            EXPECT_GT(r.timeLimit, 0.0f) << what;
            EXPECT_GE(r.secondsLeft, 0.3f * r.timeLimit) << what;
            std::cout << "parking level " << level << " bus " << bus << ": " << r.secondsLeft << " of " << r.timeLimit
                      << " s left\n";
        }
    }
}

TEST(ParkingLevels, DrivingIntoAConeFailsTheLevel) {
    log::setEcho(false);
    TempDir dir;
    Engine engine;
    installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR, .offline = true});
    SaveStore& store = engine.service<SaveStore>();
    GameManager& gm = GameManager::Instance();
    gm.SelectedMode_ = ModeSelected::Parking;
    store.WriteInt(gm.levelIndexKey(ModeSelected::Parking), 0);
    store.WriteInt("Vehicle", 0);
    HeadlessDriver driver(engine);
    ASSERT_TRUE(engine.scenes().load("Game_PlayScene"));
    ASSERT_TRUE(driver.runUntil([] { return GamePlayScript_::instance && GamePlayScript_::instance->levelStarted(); }, 3.0));
    driver.step(2);
    GamePlayScript_* gp = GamePlayScript_::instance.get();
    SceneObject bus = gp->ActiveVehicle;
    auto* vc = bus.getComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);

    // Square behind the first cone of the lane's left-hand line, and straight on into it.
    SceneObject cone = engine.find("/Parking0/Cone");
    ASSERT_TRUE(cone.alive());
    ASSERT_EQ(cone.tag(), "fail");
    bus.setPosition(cone.position() + glm::vec3(0.0f, 0.3f, -12.0f));
    bus.setRotation(cone.rotation());
    auto* bay = engine.find("/Parking0/TargetBay").getComponent<ParkingBay>();
    ASSERT_NE(bay, nullptr);
    vc->startEngine();
    // Looked at every frame: the results scene replaces the level soon after it ends.
    bool parked = true;
    float ahead = 0.0f;  // from the bus's centre to the cone
    bool ended = driver.runUntil([&] {
        GamePlayScript_* level = GamePlayScript_::instance.get();
        if (!level || !cone.alive()) return true;
        ahead = glm::dot(cone.position() - bus.position(), bus.forward());
        parked = bay->parked();
        if (level->levelEnded()) return true;
        VehicleInput in;
        in.throttle = 0.5f;
        vc->drive(in);
        return false;
    }, 30.0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(store.ReadString("GameOver"), "LevelFailed");
    // The bus was caught as its nose (6 m ahead of its centre) reached the cone, not before.
    EXPECT_LT(ahead, 7.0f);
    EXPECT_GT(ahead, 5.0f);
    EXPECT_FALSE(parked);
    engine.shutdown();
}

}  // namespace
}  // namespace cl::test
