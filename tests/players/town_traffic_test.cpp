// The town autopilot's look at traffic: it waits behind a car in its way, never standing across a
// traffic lane to do so, and a car on a street the route takes only later is none of its business.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/traffic/Traffic.h"
#include "players/RouteLine.h"
#include "players/TownTraffic.h"

namespace cl {
namespace {

constexpr float kDecel = 1.2f, kBusLength = 12.0f, kBusHalfWidth = 1.25f;
// Half a car's width and the room left beside it: how far a crossing lane's band reaches along the route.
constexpr float kLaneBand = 0.95f + 0.6f;

// A loop: north along x = 0, east along z = 100, south along x = 60; a waypoint every 10 m.
std::vector<glm::vec3> loopRoute() {
    std::vector<glm::vec3> r;
    for (int z = 0; z <= 100; z += 10) r.push_back({0, 0, z});
    for (int x = 10; x <= 60; x += 10) r.push_back({x, 0, 100});
    for (int z = 90; z >= 0; z -= 10) r.push_back({60, 0, z});
    return r;
}

glm::vec3 onRoute(float along) {
    if (along <= 100) return {0, 0, along};
    if (along <= 160) return {along - 100, 0, 100};
    return {60, 0, 100 - (along - 160)};
}

struct Lane {
    glm::vec3 from, to;
};

struct Case {
    const char* what;
    std::vector<Lane> lanes;
    float front;    // the bus's front along the route
    glm::vec3 car;  // a car standing there, facing north
    float room;     // where the bus may stand (metres past its front); infinity: no limit
};

float roomFor(const Case& c) {
    Engine engine;
    SceneObject town = engine.createObject("Town");
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        SceneObject lane = engine.createObject("Lane" + std::to_string(i), town);
        engine.createObject("A", lane).setPosition(c.lanes[i].from);
        engine.createObject("B", lane).setPosition(c.lanes[i].to);
        lane.addComponent<TrafficLane>();
    }
    SceneObject car = engine.createObject("Car", town);
    car.setPosition(c.car);
    car.addComponent<TrafficCar>();

    std::vector<glm::vec3> route = loopRoute();
    std::vector<float> along(route.size(), 0.0f);
    for (std::size_t i = 1; i < route.size(); ++i) along[i] = along[i - 1] + glm::length(route[i] - route[i - 1]);
    RouteLine line;
    line.setUp(route, along, std::vector<float>(route.size(), 0.0f), kBusHalfWidth, 9.0f);
    TownTraffic traffic;
    traffic.setUp(town, line);

    glm::vec3 bus = onRoute(c.front - 8.0f);
    float limit = traffic.speedLimit({bus.x, bus.z}, c.front, kBusLength, 0.0f, kDecel);
    return limit * limit / (2.0f * kDecel);
}

TEST(TownTraffic, TheBusWaitsBehindACarWithoutStandingAcrossALane) {
    const Lane acrossTheLoop{{-20, 0, 50}, {80, 0, 50}};  // crosses the route at 50 m and again at 210 m
    const Lane alongside{{3.5f, 0, 0}, {3.5f, 0, 100}};   // the next lane over, going the same way
    const float behindCar = 2.25f + 3.5f;                 // half a car's length and the gap kept
    const float noLimit = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"a car ahead, no lane", {}, 30, {0, 0, 60}, 30 - behindCar},
        {"a lane alongside is no crossing", {alongside}, 30, {0, 0, 60}, 30 - behindCar},
        {"short of the lane it crosses", {acrossTheLoop}, 30, {0, 0, 60}, 20 - kLaneBand - 0.5f},
        {"the same lane on the way back", {acrossTheLoop}, 190, onRoute(220), 20 - kLaneBand - 0.5f},
        {"a car on a street the route takes later", {acrossTheLoop}, 30, onRoute(230), noLimit},
        {"a car behind the bus", {acrossTheLoop}, 30, {0, 0, 10}, noLimit},
    };
    for (const Case& c : cases) {
        float room = roomFor(c);
        if (std::isinf(c.room)) EXPECT_GT(room, 1e6f) << c.what;
        else EXPECT_NEAR(room, c.room, 1e-3f) << c.what;
    }
}

}  // namespace
}  // namespace cl
