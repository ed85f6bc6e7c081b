#pragma once
// What preparation hands to the build: objects with their filled components and the references
// to set once they exist. Game code only passes it from prepare...() to build().

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace cl {

struct BlueprintNode {
    std::string name;
    std::string tag = "Untagged";
    bool shown = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int parent = -1;  // index into nodes, always before this one; -1: a root
    std::vector<int> children;
    std::vector<std::unique_ptr<Component>> components;
};

// A reference filled once the objects exist.
struct BlueprintRef {
    int node = -1;                      // resolved target (prepared), or
    Component* component = nullptr;     //   its component
    bool atBuild = false;               // resolved against the engine at build time:
    int scope = -1;                     //   relative to this node (-1: the scene roots)
    std::string path;                   //   the path as written
    std::string where;                  //   FILE:POINTER for the log
    std::function<bool(Component*)> accepts;  // null: an object reference
    std::string typeName;
    std::function<void(SceneObject)> doneObject;
    std::function<void(Component*)> doneComponent;
};

class SceneBlueprint {
public:
    std::string label;  // file for messages
    std::vector<BlueprintNode> nodes;  // parents before children, tree order
    std::vector<BlueprintRef> refs;

    // Build progress: a build may come in slices (buildBlueprint's maxObjects).
    std::vector<SceneObject> built;
    SceneObject parent;
    std::optional<std::pair<glm::vec3, glm::quat>> rootPose;  // world pose of the first root
    std::size_t next = 0;
    bool batchOpen = false;
    bool finished = false;
};

}  // namespace cl
