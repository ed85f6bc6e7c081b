#pragma once
// City traffic: cars that drive along lane paths, ease off and stop for whatever is ahead of them
// (rays along their heading, from the middle and both corners of the bumper), and spawners that keep a lane populated. Cars carry the tag
// "TrafficCar"; any of them may be destroyed at any time (a remover trigger, say), and lanes and
// spawners carry on without it.

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace cl {

class TypeRegistry;

// A path of waypoints: the lane's children in order, or, with no children, `points` in the
// lane's own frame.
class TrafficLane : public Behaviour {
    CL_COMPONENT(TrafficLane)
public:
    std::vector<glm::vec3> points;
    bool loop = false;
    std::vector<glm::vec3> waypoints() const;  // world positions
    // The same, one at a time, without making the list.
    int waypointCount() const;
    glm::vec3 waypoint(int i) const;  // 0 <= i < waypointCount()
};

// Drives its object (a kinematic body) along `lane`.
class TrafficCar : public Behaviour {
    CL_COMPONENT(TrafficCar)
public:
    SceneObject lane;            // an object with a TrafficLane
    float cruiseSpeed = 8.0f;    // m/s
    float acceleration = 2.0f;   // m/s²
    float braking = 6.0f;        // m/s²
    float lookAhead = 14.0f;     // metres of road checked ahead of the bumper
    float stopGap = 3.0f;        // at this gap or less it stands
    float frontOffset = 2.3f;    // from the car's origin to its front bumper
    float sensorHeight = 0.7f;
    float halfWidth = 0.5f;      // the corner rays start this far either side of the middle
    float turnRate = 4.0f;       // how fast the heading follows the lane, per second
    int waypoint = 0;            // the waypoint it drives to
    float speed = 0.0f;          // m/s now

    bool finished() const { return finished_; }  // reached the end of an open lane

protected:
    void awake() override;
    void fixedUpdate() override;

private:
    bool finished_ = false;
};

// Keeps up to maxCars copies of carTemplate on a lane, adding one at the lane's start every
// spawnInterval seconds while the start is clear.
class TrafficSpawner : public Behaviour {
    CL_COMPONENT(TrafficSpawner)
public:
    SceneObject lane;
    SceneObject carTemplate;  // usually hidden; copies are shown
    int maxCars = 4;
    float spawnInterval = 3.0f;
    float clearance = 9.0f;   // no car within this of the start when one is added

    const std::vector<SceneObject>& cars() const { return cars_; }
    int liveCars() const;

protected:
    void update() override;

private:
    std::vector<SceneObject> cars_;
    float sinceSpawn_ = 1e9f;
};

void registerTrafficTypes(TypeRegistry& registry);

}  // namespace cl
