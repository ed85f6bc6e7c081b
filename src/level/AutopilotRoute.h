#pragma once
// The way a level is meant to be driven: an ordered path from the start point through each stop
// to the end, placed by the level designer. Its waypoints are the child objects of its object,
// in order. The autopilot follows it; a guide line on screen could draw it for players too.

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace cl {

class TypeRegistry;

class AutopilotRoute : public Component {
    CL_COMPONENT(AutopilotRoute)
public:
    float cruiseSpeed = 45.0f;  // km/h on the straight parts; curves and stops slow it down
    float stopSpeed = 10.0f;    // km/h at which a stop's trigger is entered
    // From this waypoint on the route is driven in reverse (backing into a bay); -1: never.
    int reverseFrom = -1;

    std::vector<glm::vec3> waypoints() const;  // world positions, in order
};

// AutopilotRoute.
void registerAutopilotTypes(TypeRegistry& registry);

}  // namespace cl
