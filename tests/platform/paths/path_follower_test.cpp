// Walkers on waypoint paths: the walk, its end event, paths that move with their parent.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/paths/WaypointPath.h"

namespace cl {
namespace {

// Stands in for a passenger's count-in operation.
class Tally : public Component {
    // The type has to be registered with its Count op before a walker's event can reach it by
    // name.
    CL_COMPONENT(Tally)
public:
    int count = 0;
    void Count() { ++count; }
};

// Wires one path, one walker and one tally in a single engine. The engine is declared first
// because the driver is built from it. The constructor ends with one step, so a test starts with
// objects that have already been through a frame.
struct Scene {
    Engine engine;
    HeadlessDriver driver{engine};
    SceneObject pathObj, walkerObj;
    WaypointPath* path = nullptr;
    PathFollower* walker = nullptr;
    Tally* tally = nullptr;

    explicit Scene(std::vector<glm::vec3> points, SceneObject parent = {}) {
        registerPathTypes(typeRegistry(engine));
        typeRegistry(engine).add<Tally>("Tally").op("Count", &Tally::Count);
        pathObj = engine.createObject("Path", parent);
        // The points become children P0, P1 and so on, placed in the path object's local space, so
        // they follow the path and whatever parent it hangs under.
        for (std::size_t i = 0; i < points.size(); ++i)
            engine.createObject("P" + std::to_string(i), pathObj).setLocalPosition(points[i]);
        path = pathObj.addComponent<WaypointPath>();
        walkerObj = engine.createObject("Walker");
        walker = walkerObj.addComponent<PathFollower>();
        walker->speed = 2.0f;
        // Zero does not keep the walker from turning: the first test expects it to face +x once
        // the second leg is done.
        walker->turnSpeed = 0.0f;
        walker->setPath(path);
        tally = engine.createObject("Bus").addComponent<Tally>();
        // The listener is named by text, so the string must match the type and op names registered
        // above.
        walker->onWalkEnd.add(tally, "Tally.Count");
        driver.step();
    }
};

TEST(PathFollower, WalksFromWhereItStandsThroughEveryWaypointAndEndsOnce) {
    Scene s({{0, 0, 4}, {4, 0, 4}});
    s.walkerObj.setPosition({0, 0, 0});
    s.walker->startMoving();

    // First leg: from the start towards waypoint 0, facing +z, at 2 m/s.
    s.driver.runFor(1.0);
    glm::vec3 p = s.walkerObj.position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 2.0f, 0.05f);
    EXPECT_NEAR(glm::dot(s.walkerObj.forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-4f);

    // The whole walk is 4 m + 4 m at 2 m/s, so 4 s; one second has gone and about three remain,
    // well inside the limit.
    ASSERT_TRUE(s.driver.runUntil([&] { return !s.walker->isMoving(); }, 10.0));
    EXPECT_NEAR(glm::length(s.walkerObj.position() - glm::vec3(4, 0, 4)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(s.walkerObj.forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-4f);  // faced where it went
    EXPECT_EQ(s.tally->count, 1);
    s.driver.runFor(2.0);
    EXPECT_EQ(s.tally->count, 1) << "the end of a walk fires once";

    // A new walk goes back to waypoint 0 first (4 m), then on to the last (4 m), and ends once more.
    s.walker->startMoving();
    // After 3.5 s the walker has covered 7 of the 8 m, so the count must still be 1; the extra
    // second takes it past the end.
    s.driver.runFor(3.5);
    EXPECT_EQ(s.tally->count, 1);
    s.driver.runFor(1.0);
    EXPECT_EQ(s.tally->count, 2);
}

TEST(PathFollower, APathUnderAMovingParentCarriesItsWaypoints) {
    // The path lives under a "coach" that moves while the walker walks.
    Scene s({});
    Engine* e = &s.engine;
    SceneObject bus = e->createObject("Coach");
    SceneObject path = e->createObject("Door", bus);
    e->createObject("W0", path).setLocalPosition({0, 0, 2});
    auto* wp = path.addComponent<WaypointPath>();
    s.walker->setPath(wp);
    s.walker->startMoving();
    s.driver.runFor(0.5);
    // After 0.5 s the walker has gone about 1 m of its leg. The move shifts the waypoint from (0,
    // 0, 2) to (10, 0, 2), so a walker that kept the position read at the start would end 10 m
    // off.
    bus.setPosition({10, 0, 0});
    ASSERT_TRUE(s.driver.runUntil([&] { return !s.walker->isMoving(); }, 20.0));
    EXPECT_NEAR(glm::length(s.walkerObj.position() - glm::vec3(10, 0, 2)), 0.0f, 1e-4f);
    EXPECT_EQ(s.tally->count, 1);
}

TEST(PathFollower, NoPathOrAnEmptyPathIsLoggedAndNothingMoves) {
    Scene s({});
    // Drops the lines logged during setup, so the match below can only come from this
    // startMoving().
    log::clearRecent();
    s.walker->startMoving();
    EXPECT_FALSE(s.walker->isMoving());
    EXPECT_TRUE(log::contains("has no waypoints"));

    s.walker->setPath(static_cast<WaypointPath*>(nullptr));
    s.walker->startMoving();
    EXPECT_FALSE(s.walker->isMoving());
    EXPECT_TRUE(log::contains("no path to walk"));
    s.driver.runFor(1.0);
    EXPECT_EQ(s.tally->count, 0);
}

TEST(PathFollower, ADestroyedPathStopsTheWalkWithoutItsEndEvent) {
    // At 2 m/s the 50 m leg takes 25 s, so the few frames stepped here cannot reach its end; only
    // the destroyed path can stop the walk.
    Scene s({{0, 0, 50}});
    s.walker->startMoving();
    s.driver.step(5);
    s.engine.destroy(s.pathObj);
    s.driver.step(5);
    EXPECT_FALSE(s.walker->isMoving());
    EXPECT_EQ(s.tally->count, 0);
}

}  // namespace
}  // namespace cl
