#pragma once
// The way through a level: the waypoints under the level root's "Route" object, in order, along
// the middle of the road from the start to the last stop. The reset uses it to put a bus that has
// left the road back on it.

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace cl {

// World positions of the route's points; empty when the level has no route.
std::vector<glm::vec3> levelRoute(SceneObject levelRoot);

struct RoutePoint {
    glm::vec3 position{0.0f};   // the nearest point on the route
    glm::vec3 direction{0.0f};  // along the route there, level (y = 0), unit length
    float distance = 0.0f;      // from the point asked about, measured over the ground (x and z)
};

// The point of the route nearest to p over the ground; none for a route of fewer than two points.
std::optional<RoutePoint> nearestOnRoute(const std::vector<glm::vec3>& route, glm::vec3 p);

}  // namespace cl
