#pragma once
// Designer-made waypoint paths and the follower that walks an object along one.
//
// A path's waypoints are the child objects of its object, in order, so a path placed under the
// bus moves with the bus. A follower reads the waypoints' world positions every frame.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/Event.h"
#include "platform/core/Object.h"

namespace cl {

class TypeRegistry;
class AnimationController;

class WaypointPath : public Component {
    CL_COMPONENT(WaypointPath)
public:
    int waypointCount() const;
    // World position of waypoint i; throws std::out_of_range outside 0..waypointCount()-1.
    glm::vec3 waypoint(int index) const;
    std::vector<glm::vec3> waypoints() const;
};

// Walks its object from where it stands to the path's first waypoint, then through the others in
// order, at its own speed, turning to face where it goes. `onWalkEnd` fires once per walk, when
// the last waypoint is reached.
class PathFollower : public Behaviour {
    CL_COMPONENT(PathFollower)
public:
    // --- designer-set ---
    Ref<WaypointPath> path;
    float speed = 1.4f;             // metres per second, scaled game time
    float turnSpeed = 540.0f;       // degrees per second; 0 turns at once
    bool faceMovement = true;       // turn about the vertical axis towards the next waypoint
    bool startOnShown = false;      // start walking when first shown
    Ref<AnimationController> animator;  // optional: gets `walkParameter` 1 while walking, 0 after
    std::string walkParameter;
    Event onWalkEnd;

    // --- run time ---
    void setPath(WaypointPath* p) { path = p; }
    void setPath(Ref<WaypointPath> p) { path = p; }
    // Begins a new walk along the current path (from where the object stands).
    void startMoving();
    void stopMoving();
    bool isMoving() const { return moving_; }
    // Index of the waypoint being walked to (0 while walking to the first one).
    int targetIndex() const { return target_; }
    int walksEnded() const { return walksEnded_; }

    // Bindable names.
    void StartMoving() { startMoving(); }
    void StopMoving() { stopMoving(); }

protected:
    void start() override;
    void update() override;

private:
    void setWalkParameter(int value);
    void finishWalk();

    bool moving_ = false;
    int target_ = 0;
    int walksEnded_ = 0;
};

void registerPathTypes(TypeRegistry& registry);

}  // namespace cl
