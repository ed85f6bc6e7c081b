/*
 * Builds the waypoint list afresh from the child objects on each call, so moved or added children
 * show in the next result, and registers the route's fields by name.
 */
#include "level/AutopilotRoute.h"

#include "platform/content/TypeRegistry.h"

namespace cl {

// A route without children gives an empty list, which callers must allow for.
std::vector<glm::vec3> AutopilotRoute::waypoints() const {
    std::vector<glm::vec3> out;
    SceneObject o = object();
    out.reserve(static_cast<std::size_t>(o.childCount()));
    for (int i = 0; i < o.childCount(); ++i) out.push_back(o.child(i).position());
    return out;
}

void registerAutopilotTypes(TypeRegistry& r) {
    r.add<AutopilotRoute>("AutopilotRoute")
        .field("cruiseSpeed", &AutopilotRoute::cruiseSpeed)
        .field("stopSpeed", &AutopilotRoute::stopSpeed)
        .field("reverseFrom", &AutopilotRoute::reverseFrom);
}

}  // namespace cl
