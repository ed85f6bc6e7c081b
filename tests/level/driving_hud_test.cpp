// The driving screen's read-outs on the game's own first off-road level: speed, gear, fuel,
// passengers on board, the way and distance to the next stop and the objective follow the bus
// and the level as they change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "level/DrivingHud.h"
#include "level/Player.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VectorGraphic.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

constexpr const char* kHud = "/Canvas/Hud";

class HudLevel : public ContentLevel {
public:
    HudLevel() : ContentLevel(ModeSelected::OffroadWorld, 0) {}

    std::string text(const std::string& path) {
        SceneObject o = find(std::string(kHud) + path);
        auto* l = o.alive() ? o.getComponent<Label>() : nullptr;
        // A missing label comes back as text naming its path, so the comparison fails with a
        // readable message instead of a crash.
        return l ? l->text : "(no label at " + path + ")";
    }
    DrivingHud& hud() { return *find(kHud).getComponent<DrivingHud>(); }
    VehicleController& vehicle() { return *bus().getComponent<VehicleController>(); }
    float arrow() { return find(std::string(kHud) + "/NextStop/Arrow").getComponent<Icon>()->rotation; }
    // The stop's first child is the point that the arrow and the distance are measured to, not the
    // stop's own origin.
    glm::vec3 bay(const std::string& stop) { return find(stop).child(0).position(); }
    // Works out the expected read-out separately from the screen: height is dropped and the rest
    // rounded to whole metres, so an offset of (30, 2, 40) gives "50 m".
    std::string metres(glm::vec3 to) {
        glm::vec3 d = to - bus().position();
        d.y = 0.0f;
        return std::to_string(static_cast<int>(std::lround(glm::length(d)))) + " m";
    }
    // Presses the player's own button rather than starting the vehicle directly. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void startEngine() { ASSERT_TRUE(engine.service<UiSystem>().press("/Canvas/StartEngineBtn")); }
};

TEST(DrivingHud, SpeedGearAndFuelFollowTheBus) {
    HudLevel g;
    ASSERT_TRUE(g.started);
    EXPECT_EQ(g.text("/Dashboard/GearBox/Gear"), "N");  // the engine is off at the start
    EXPECT_EQ(g.text("/Dashboard/Speed"), "0");

    g.startEngine();
    // The read-outs are refreshed as frames run, so each change is given a frame before it is
    // read.
    g.driver.step(1);
    EXPECT_EQ(g.text("/Dashboard/GearBox/Gear"), "D");

    g.vehicle().drive({.throttle = 1.0f});
    g.driver.runFor(4.0);
    float kmh = g.vehicle().speedKmh();
    EXPECT_GT(kmh, 5.0f);
    EXPECT_EQ(g.text("/Dashboard/Speed"), std::to_string(static_cast<int>(std::lround(kmh))));

    // Holding the brake at a standstill selects reverse; the speed shows without a sign.
    g.vehicle().drive({.brake = 1.0f});
    // The time limit covers both halves: braking down from speed first, then pulling away
    // backwards.
    ASSERT_TRUE(g.driver.runUntil([&] { return g.vehicle().gear() < 0 && g.vehicle().speedKmh() < -1.0f; }, 20.0));
    EXPECT_EQ(g.text("/Dashboard/GearBox/Gear"), "R");
    // The speed is negative in reverse, so the sign is turned before rounding: -1.4 km/h reads
    // "1".
    EXPECT_EQ(g.text("/Dashboard/Speed"), std::to_string(static_cast<int>(std::lround(-g.vehicle().speedKmh()))));

    // Set as a share of the tank, so the expected bar is a quarter whatever the capacity; the
    // tolerance leaves room for fuel used in the frame that follows.
    g.vehicle().fuel = g.vehicle().fuelCapacity * 0.25f;
    g.driver.step(1);
    EXPECT_NEAR(g.find(std::string(kHud) + "/Dashboard/FuelBar/Level").getComponent<Image>()->fillAmount, 0.25f, 0.01f);
}

// The arrow points where the stop is as the driver sees it: to the right is a clockwise turn.
TEST(DrivingHud, TheArrowPointsAtTheNextStopFromTheDriversSeat) {
    HudLevel g;
    ASSERT_TRUE(g.started);
    ASSERT_EQ(g.hud().nextTarget(), g.find("/Offroad0/PickStop"));
    glm::vec3 d = g.bay("/Offroad0/PickStop") - g.bus().position();
    // Measured from +z towards +x, in degrees: a stop straight along +x has a bearing of 90.
    float bearing = std::atan2(d.x, d.z) * 57.2957795f;
    const struct {
        float stopAt;  // where the stop lies from the bus's nose, degrees clockwise
    } cases[] = {{0.0f}, {90.0f}, {-90.0f}, {150.0f}};
    for (auto c : cases) {
        SCOPED_TRACE(c.stopAt);
        // Turns the bus instead of moving the stop. With a bearing of 30 and the stop wanted at
        // 90, the bus turns to -60, and 30 - (-60) = 90.
        float yaw = (bearing - c.stopAt) / 57.2957795f;
        g.bus().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        g.driver.step(1);
        // The angle is signed: a stop on the left must read -90, not 270.
        EXPECT_NEAR(g.arrow(), c.stopAt, 2.0f);
    }
    EXPECT_EQ(g.text("/NextStop/Distance"), g.metres(g.bay("/Offroad0/PickStop")));
    // The engine is never started in this test, so the objective still asks for that first.
    EXPECT_NE(g.text("/NextStop/Objective").find("Start the engine"), std::string::npos);
}

TEST(DrivingHud, PassengersAndTheNextStopFollowTheStops) {
    HudLevel g;
    ASSERT_TRUE(g.started);
    g.startEngine();
    g.driver.step(1);
    EXPECT_EQ(g.text("/NextStop/Objective"), "Drive to the yellow stop and pick up the passengers");
    EXPECT_EQ(g.text("/Dashboard/Passengers"), "0");

    SceneObject pick = g.find("/Offroad0/PickStop");
    // Puts the bus at the stop instead of driving there, a little above the stop's height so that
    // it settles onto the ground.
    g.bus().setPosition(pick.position() + glm::vec3(0.0f, 0.3f, 0.0f));
    Player* p = nullptr;
    // The player may not exist yet, so every try looks it up again and tests it before reading the
    // count. Once this passes, p is set for the rest of the test.
    ASSERT_TRUE(g.driver.runUntil([&] { return (p = Player::instance(g.engine).get()) && p->counter_ >= 1; }, 30.0));
    g.driver.step(1);
    EXPECT_EQ(g.text("/Dashboard/Passengers"), std::to_string(p->counter_));
    EXPECT_EQ(g.text("/NextStop/Objective"),
              "Passengers boarding: " + std::to_string(p->counter_) + " of " + std::to_string(p->TotalPassenger));

    ASSERT_TRUE(g.driver.runUntil([&] { return p->isInFinish; }, 60.0));
    g.driver.step(1);
    int boarded = p->counter_;
    // More than one, so that the first passenger off still leaves others on board for the checks
    // at the drop stop.
    EXPECT_GT(boarded, 1);
    EXPECT_EQ(g.text("/Dashboard/Passengers"), std::to_string(boarded));
    EXPECT_EQ(g.hud().nextTarget(), g.find("/Offroad0/DropStop"));
    EXPECT_EQ(g.text("/NextStop/Objective"), "Take the passengers to the blue stop");
    EXPECT_EQ(g.text("/NextStop/Distance"), g.metres(g.bay("/Offroad0/DropStop")));

    SceneObject drop = g.find("/Offroad0/DropStop");
    g.bus().setPosition(drop.position() + glm::vec3(0.0f, 0.3f, 0.0f));
    // Ends as soon as the count falls, which catches the bus while it is still unloading.
    ASSERT_TRUE(g.driver.runUntil([&] { return p->counter_ < boarded; }, 30.0));
    g.driver.step(1);
    EXPECT_EQ(g.text("/Dashboard/Passengers"), std::to_string(p->counter_));
    EXPECT_EQ(g.text("/NextStop/Objective"), "Passengers getting off...");
    EXPECT_FALSE(g.hud().nextTarget().alive());
    // With no next stop the distance is blank, not "0 m".
    EXPECT_EQ(g.text("/NextStop/Distance"), "");
}

}  // namespace
}  // namespace cl::test
