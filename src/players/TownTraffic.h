#pragma once
// What the autopilot watches in town: the traffic cars on the lanes (to keep its distance from
// those ahead and to wait at a junction while one crosses) and the walkers on the pavements, and
// whether the bus has touched any of them.

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace cl {

class TrafficLane;
class TrafficSpawner;

class TownTraffic {
public:
    // Finds the level's spawners, the cars already on its lanes and the walkers it spawned.
    void setUp(SceneObject levelRoot);
    bool empty() const { return spawners_.empty() && placed_.empty() && walkers_.empty(); }

    // Where a point lies against the bus's route near the bus: distance along it, and signed
    // distance to its right.
    using Project = std::function<std::pair<float, float>(glm::vec3)>;

    // The fastest the bus may go (m/s) and still stop, at `decel`, short of every car that is in
    // its way ahead or will cross it before the bus, at `speed`, is through, and without standing
    // across a traffic lane while it waits. `at` is where the bus is on the ground (x, z);
    // `frontAlong` is the bus's front on the route; `halfWidth` and `length` its size.
    // `swing(along, lateral)`: how far past its half width the bus reaches out there on that side.
    float speedLimit(const Project& project, const std::function<float(float, float)>& swing, glm::vec2 at,
                     float frontAlong, float halfWidth, float length, float speed, float decel) const;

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
    std::vector<std::pair<float, float>> crossings(const Project& project, const std::function<float(float, float)>& swing,
                                                   glm::vec2 at, float frontAlong, float halfWidth) const;

    std::vector<Ref<TrafficSpawner>> spawners_;
    std::vector<Ref<TrafficLane>> lanes_;
    std::vector<SceneObject> placed_;
    std::vector<SceneObject> walkers_;
    std::set<std::uint32_t> carsTouched_, walkersTouched_;
};

}  // namespace cl
