// Traffic follows its lane, stops for what is ahead and survives cars being removed.
#include <gtest/gtest.h>

#include "BusScene.h"
#include "platform/traffic/Traffic.h"

namespace cl {
namespace {

// Destroys every "TrafficCar" that touches its trigger, as a level's remover does.
class Remover : public Behaviour {
    CL_COMPONENT(Remover)
public:
    int removed = 0;

protected:
    void onTriggerEnter(SceneObject other) override {
        if (!other.compareTag("TrafficCar")) return;
        // Counted here, at the moment of entry, so the test can tell removed cars from ones that
        // never arrived.
        ++removed;
        engine().destroy(other);
    }
};

struct Traffic : ::testing::Test, test::BusScene {
    SceneObject lane;
    void SetUp() override {
        ground();
        lane = engine.createObject("Lane");
        // Four points 40 apart, at z = 0, 40, 80 and 120, so the lane runs straight along +z and
        // ends at 120.
        for (int i = 0; i < 4; ++i) engine.createObject("P", lane).setPosition({0, 0, i * 40.0f});
        lane.addComponent<TrafficLane>();
    }
    // Builds a car that is ready to drive the shared lane. The body is kinematic, and the box
    // reaches 2.1 ahead of the origin.
    SceneObject car(const std::string& name, float z) {
        SceneObject c = engine.createObject(name);
        c.setPosition({0, 0, z});
        auto* rb = c.addComponent<RigidBody>();
        rb->isKinematic = true;
        auto* box = c.addComponent<BoxCollider>();
        box->center = {0, 0.8f, 0};
        box->size = {1.8f, 1.4f, 4.2f};
        auto* tc = c.addComponent<TrafficCar>();
        tc->lane = lane;
        // Point 0 is where the lane begins, so the car heads for point 1 at z = 40.
        tc->waypoint = 1;
        return c;
    }
    // The block is 1 deep, so its near face lies half a unit before z: an obstacle at 60 is met at
    // 59.5.
    SceneObject obstacle(float z) {
        SceneObject o = engine.createObject("Roadblock");
        o.setPosition({0, 1, z});
        o.addComponent<BoxCollider>()->size = {4, 2, 1};
        return o;
    }
};

TEST_F(Traffic, ACarFollowsItsLaneAndStopsBehindAnObstacle) {
    SceneObject c = car("Car", 0);
    // The helper sets no tag, so it must come with the TrafficCar component. Remover relies on it
    // to recognise cars.
    EXPECT_EQ(c.tag(), "TrafficCar");
    SceneObject block = obstacle(60);
    driver.runFor(20.0);
    auto* tc = c.getComponent<TrafficCar>();
    EXPECT_EQ(tc->speed, 0.0f);
    float front = c.position().z + tc->frontOffset;
    // Bounds the stop from both sides: a car that halts far too early fails just as one that runs
    // into the block does.
    EXPECT_GT(front, 59.5f - tc->stopGap - 1.0f);
    EXPECT_LT(front, 59.5f) << "stopped short of the block, not in it";

    engine.destroy(block);
    driver.runFor(3.0);
    EXPECT_GT(tc->speed, 3.0f) << "drives on once the road is clear";
    driver.runFor(15.0);
    // 120 is the last lane point, where the car ends its run.
    EXPECT_TRUE(tc->finished());
    EXPECT_NEAR(c.position().z, 120.0f, 1.0f);
}

// Something standing half in the lane (the corner of a bus waiting askew) is missed by a look
// down the middle of the lane alone, and the car would drive into it.
TEST_F(Traffic, ACarStopsForWhatStandsOnlyInFrontOfOneSideOfIt) {
    for (float side : {-1.0f, 1.0f}) {
        SceneObject c = car("Car", 0);
        SceneObject block = engine.createObject("Corner");
        // The block is 1 wide and centred 0.95 to one side, so it spans 0.45 to 1.45. The car
        // reaches 0.9 to each side, so they overlap by 0.45 while the lane's middle stays free.
        block.setPosition({side * 0.95f, 1, 40});
        block.addComponent<BoxCollider>()->size = {1.0f, 2, 1};
        driver.runFor(15.0);
        auto* tc = c.getComponent<TrafficCar>();
        EXPECT_EQ(tc->speed, 0.0f) << "side " << side;
        EXPECT_LT(c.position().z + tc->frontOffset, 39.5f) << "side " << side << ": stopped short of it";
        engine.destroy(c);
        engine.destroy(block);
        // Gives the destruction time to take effect, so the second side starts on an empty lane.
        driver.runFor(0.1);
    }
}

TEST_F(Traffic, ACarQueuesBehindAnotherAndGoesOnWhenItIsRemoved) {
    SceneObject lead = car("Lead", 30);
    SceneObject follower = car("Follower", 0);
    // Zero cruise speed keeps the leader standing at z = 30, so the follower has to stop for a car
    // rather than a plain obstacle.
    lead.getComponent<TrafficCar>()->cruiseSpeed = 0;  // broken down
    driver.runFor(15.0);
    auto* f = follower.getComponent<TrafficCar>();
    EXPECT_EQ(f->speed, 0.0f);
    EXPECT_LT(follower.position().z, 30.0f - 4.0f);

    engine.destroy(lead);
    driver.runFor(5.0);
    EXPECT_GT(f->speed, 3.0f);
}

TEST_F(Traffic, ASpawnerKeepsTheLaneGoingWhileARemoverDestroysCars) {
    // The template waits well behind the lane's start and is hidden, so it neither drives nor gets
    // in the way of its copies.
    SceneObject proto = car("Car", -100);
    proto.hide();
    SceneObject zone = engine.createObject("Remover");
    // With a depth of 2 the trigger spans z = 99 to 101, before the lane's end at 120, so cars
    // meet it while still under way.
    zone.setPosition({0, 1, 100});
    auto* trig = zone.addComponent<BoxCollider>();
    trig->isTrigger = true;
    trig->size = {6, 3, 2};
    auto* remover = zone.addComponent<Remover>();

    SceneObject spawnerObj = engine.createObject("Spawner");
    auto* spawner = spawnerObj.addComponent<TrafficSpawner>();
    spawner->lane = lane;
    spawner->carTemplate = proto;
    // With room for only three cars, spawning can go on for the whole minute only if removed cars
    // stop counting as live.
    spawner->maxCars = 3;
    spawner->spawnInterval = 2.0f;

    driver.runFor(60.0);
    EXPECT_GE(remover->removed, 3) << "cars reach the remover and go";
    EXPECT_GE(spawner->liveCars(), 1) << "and new ones keep coming";
    EXPECT_LE(spawner->liveCars(), 3);
    // A car is destroyed on touching the trigger, so none may be found beyond its far side at 101.
    for (SceneObject c : engine.findWithTag("TrafficCar")) EXPECT_LT(c.position().z, 101.0f);
}

}  // namespace
}  // namespace cl
