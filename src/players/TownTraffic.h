#pragma once
// What the autopilot watches in town: the traffic cars on the lanes (to keep its distance from
// those ahead and to wait at a junction while one crosses) and the walkers on the pavements, and
// whether the bus has touched any of them.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Object.h"
#include "players/RouteLine.h"

namespace cl {

class TrafficLane;
class TrafficSpawner;

class TownTraffic {
public:
    // Finds the level's spawners, the cars already on its lanes and the walkers it spawned, and
    // where its lanes come near the bus's route (neither moves during a level).
    void setUp(SceneObject levelRoot, RouteLine route);
    bool empty() const { return spawners_.empty() && placed_.empty() && walkers_.empty(); }

    // The fastest the bus may go (m/s) and still stop, at `decel`, short of every car that is in
    // its way ahead or will cross it before the bus, at `speed`, is through, and without standing
    // across a traffic lane while it waits. `at` is where the bus is on the ground (x, z);
    // `frontAlong` is the bus's front on the route; `length` the bus's length.
    float speedLimit(glm::vec2 at, float frontAlong, float length, float speed, float decel) const;

    // Notes every car and walker whose footprint overlaps the bus's hull this frame; returns those
    // touched for the first time.
    std::vector<SceneObject> watchTouches(SceneObject bus, glm::vec3 hullCenter, glm::vec3 hullSize);
    int carsTouched() const { return static_cast<int>(carsTouched_.size()); }
    int walkersTouched() const { return static_cast<int>(walkersTouched_.size()); }
    int liveCars() const;

private:
    template <class Fn>
    void forEachCar(Fn fn) const;

    // Where the stretch of route ahead crosses a traffic lane, or swings the bus's front out over
    // one in a bend, as distances past the bus's front: the bus never stands across one of them.
    std::vector<std::pair<float, float>> crossings(glm::vec2 at, float frontAlong) const;

    // Every lane is walked a metre at a time. For each point on it, the route segments it lies
    // near enough to ever count against (worked out once): the stretch near the bus picks the
    // nearest of those that are in it.
    struct Near {
        std::uint32_t segment;
        RouteLine::Placed at;
    };
    struct LanePoint {
        glm::vec3 p;
        std::uint32_t firstNear = 0, nearCount = 0;
    };
    // One straight piece of a lane: `count` points a metre apart, then its end.
    struct LanePiece {
        std::uint32_t firstPoint = 0, count = 0;
        std::uint32_t segLo = 0, segHi = 0;  // the segments any of its points lie near; segLo > segHi: none
    };
    void measureLanes(const std::vector<Ref<TrafficLane>>& lanes);
    std::optional<std::pair<float, float>> placeNear(const LanePoint& p, RouteLine::Stretch s) const;

    RouteLine route_;
    std::vector<LanePiece> pieces_;
    std::vector<LanePoint> points_;
    std::vector<Near> near_;
    std::vector<Ref<TrafficSpawner>> spawners_;
    std::vector<SceneObject> placed_;
    std::vector<SceneObject> walkers_;
    std::set<std::uint32_t> carsTouched_, walkersTouched_;
};

}  // namespace cl
