/*
 * Collects a level's waypoints and finds the closest point on the line through them, comparing
 * distances over x and z only.
 */
#include "level/LevelRoute.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

namespace cl {

std::vector<glm::vec3> levelRoute(SceneObject levelRoot) {
    std::vector<glm::vec3> out;
    if (!levelRoot.alive()) return out;
    SceneObject route;
    // Does not stop at the first match: of several children named Route, the last one counts.
    for (SceneObject ch : levelRoot.children())
        if (ch.name() == "Route") route = ch;
    if (!route.alive()) return out;
    for (SceneObject w : route.children()) out.push_back(w.position());
    return out;
}

std::optional<RoutePoint> nearestOnRoute(const std::vector<glm::vec3>& route, glm::vec3 p) {
    std::optional<RoutePoint> best;
    float bestD = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec3 a = route[i], b = route[i + 1];
        glm::vec3 flat(b.x - a.x, 0.0f, b.z - a.z);
        float len2 = glm::dot(flat, flat);
        if (len2 < 1e-6f) continue;  // two points at one place: no direction there
        // With a = (0,0,0), b = (10,0,0) and p = (4,0,3), t is 0.4 and d is 3; p.x = -5 clamps to
        // t = 0, the segment's start.
        float t = std::clamp(glm::dot(glm::vec3(p.x - a.x, 0.0f, p.z - a.z), flat) / len2, 0.0f, 1.0f);
        glm::vec3 on = a + (b - a) * t;
        float d = glm::length(glm::vec3(p.x - on.x, 0.0f, p.z - on.z));
        // Strictly less, so on a tie the earlier segment wins.
        if (d < bestD) {
            bestD = d;
            best = RoutePoint{on, flat / std::sqrt(len2), d};
        }
    }
    return best;
}

}  // namespace cl
