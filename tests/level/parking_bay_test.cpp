// The parking bay: a parking level ends once the bus stands in the bay centred, facing its
// forward and stopped for a second; never for a bus that is askew, reversed, rolling or half in.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "LevelGame.h"
#include "level/ParkingBay.h"
#include "platform/graphics/Mesh.h"

namespace cl::test {
namespace {

const glm::vec3 kBay{30.0f, 0.0f, -60.0f};

struct BayGame {
    // The results scene does not load, so the level stays to be driven on.
    LevelGame g{{.mode = ModeSelected::Parking, .levelIndex = 0, .resultsScene = false}};
    ParkingBay* bay = nullptr;
    Mesh* lamp = nullptr;
    int parkedCalls = 0;

    BayGame() {
        SceneObject o = g.engine.createObject("Bay", g.find("/Level0"));
        o.setTag("ParkingBay");
        o.setPosition(kBay);
        auto* box = o.addComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {4.0f, 4.0f, 14.0f};
        box->center = {0.0f, 2.0f, 0.0f};
        SceneObject lampObj = g.engine.createObject("Lamp", o);
        lamp = lampObj.addComponent<Mesh>();
        bay = o.addComponent<ParkingBay>();
        bay->indicator = lampObj;
        bay->onParked.add(g.gp(), "GamePlayScript_.LevelComplete");
        bay->onParked.addListener([this](const OpArg&) { ++parkedCalls; });
        g.driver.step(1);
    }

    // Puts the bus down at an offset from the bay's centre, turned by yaw degrees.
    void place(glm::vec3 offset, float yaw = 0.0f) {
        g.bus().setRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
        g.driveTo(kBay + offset);
    }
    bool lampGreen() const { return lamp->material.color == bay->readyColor; }
};

TEST(ParkingBay, ABusParkedWellCompletesTheLevelOnceAfterTheHold) {
    BayGame b;
    EXPECT_TRUE(b.lamp->material.color == b.bay->idleColor);
    b.place({0.4f, 0.0f, -0.5f}, 6.0f);  // inside every tolerance
    ASSERT_TRUE(b.bay->busInside());
    ASSERT_TRUE(b.g.driver.runUntil([&] { return b.bay->aligned(); }, 2.0)) << b.bay->notReadyReason();
    EXPECT_TRUE(b.lampGreen());
    b.g.driver.runFor(0.8);
    EXPECT_EQ(b.parkedCalls, 0);  // not held long enough yet
    b.g.driver.runFor(0.4);
    EXPECT_EQ(b.parkedCalls, 1);
    EXPECT_EQ(b.g.store().ReadString("GameOver"), "LevelComplete");

    // Leaving and parking again changes nothing: the level has ended once.
    b.g.driveAway();
    b.place({}, 0.0f);
    b.g.driver.runFor(2.0);
    EXPECT_EQ(b.parkedCalls, 1);
    EXPECT_TRUE(b.g.gp()->levelEnded());
}

struct MissCase {
    const char* name;
    glm::vec3 offset;
    float yaw;
    const char* reason;  // start of the bay's reason
};

TEST(ParkingBay, NoCompletionForABusThatIsAskewReversedOrOnlyPartlyIn) {
    const MissCase cases[] = {
        {"turned 20 degrees", {}, 20.0f, "turned"},
        {"turned the other way", {}, -15.0f, "turned"},
        {"reversed into the bay", {}, 180.0f, "turned"},
        {"half out at the end", {0.0f, 0.0f, 4.5f}, 0.0f, "off the bay's centre"},
        {"over the side line", {1.6f, 0.0f, 0.0f}, 0.0f, "off the bay's centre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BayGame b;
        b.place(c.offset, c.yaw);
        EXPECT_TRUE(b.bay->busInside());
        b.g.driver.runFor(3.0);
        EXPECT_EQ(b.parkedCalls, 0);
        EXPECT_FALSE(b.bay->aligned());
        EXPECT_FALSE(b.lampGreen());
        EXPECT_EQ(b.bay->notReadyReason().rfind(c.reason, 0), 0u) << b.bay->notReadyReason();
        EXPECT_NE(b.g.store().ReadString("GameOver"), "LevelComplete");
    }
}

TEST(ParkingBay, ARollingBusDoesNotCountAndTheHoldStartsAgainAfterEachBreak) {
    BayGame b;
    b.place({});
    RigidBody* body = b.g.busBody();
    // Creeping along at about 1.4 km/h, put back at the centre every frame.
    for (int i = 0; i < 180; ++i) {
        b.g.bus().setPosition(kBay + glm::vec3(0.0f, 0.1f, 0.0f));
        body->setVelocity({0.0f, 0.0f, 0.4f});
        b.g.driver.step(1);
    }
    EXPECT_EQ(b.parkedCalls, 0);
    EXPECT_EQ(b.bay->notReadyReason().rfind("still moving", 0), 0u) << b.bay->notReadyReason();

    // Parked for a moment, driven off, back again: the second for the hold counts from the return.
    body->setVelocity({});
    ASSERT_TRUE(b.g.driver.runUntil([&] { return b.bay->aligned(); }, 2.0)) << b.bay->notReadyReason();
    b.g.driver.runFor(0.6);
    b.g.driveAway();
    EXPECT_FALSE(b.bay->busInside());
    EXPECT_FALSE(b.lampGreen());
    b.place({});
    ASSERT_TRUE(b.g.driver.runUntil([&] { return b.bay->aligned(); }, 2.0)) << b.bay->notReadyReason();
    b.g.driver.runFor(0.6);
    EXPECT_EQ(b.parkedCalls, 0);
    b.g.driver.runFor(0.5);
    EXPECT_EQ(b.parkedCalls, 1);
}

}  // namespace
}  // namespace cl::test
