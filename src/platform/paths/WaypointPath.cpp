/*
 * Reads a path's waypoints from its child objects and moves a follower along them frame by frame.
 * startMoving checks the path, aims at waypoint 0 and sets the walking flag; update then spends
 * the frame's travel distance on the current target and carries what is left over to the next.
 * Reaching the last waypoint ends in finishWalk, which counts the walk and fires onWalkEnd, while
 * stopMoving ends a walk with neither.
 */
#include "platform/paths/WaypointPath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationController.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

int WaypointPath::waypointCount() const { return object().childCount(); }

glm::vec3 WaypointPath::waypoint(int index) const {
    if (index < 0 || index >= waypointCount())
        throw std::out_of_range(str("waypoint ", index, " of path ", object().path(), " (it has ",
                                    waypointCount(), ")"));
    return object().child(index).position();
}

std::vector<glm::vec3> WaypointPath::waypoints() const {
    std::vector<glm::vec3> out;
    for (SceneObject c : object().children()) out.push_back(c.position());
    return out;
}

// --- follower -----------------------------------------------------------------------------------

void PathFollower::start() {
    if (startOnShown) startMoving();
}

// Calling this during a walk starts again at waypoint 0 from the present position. A refused start
// returns before any state changes, so a walk already under way stays as it was.
void PathFollower::startMoving() {
    WaypointPath* p = path.get();
    if (!p) {
        log::warn(str("PathFollower on ", object().path(), ": no path to walk"));
        return;
    }
    if (p->waypointCount() == 0) {
        log::warn(str("PathFollower on ", object().path(), ": path ", p->object().path(),
                      " has no waypoints"));
        return;
    }
    moving_ = true;
    target_ = 0;
    setWalkParameter(1);
}

void PathFollower::stopMoving() {
    if (!moving_) return;
    moving_ = false;
    setWalkParameter(0);
}

void PathFollower::setWalkParameter(int value) {
    if (walkParameter.empty()) return;
    if (AnimationController* a = animator.get()) a->setInteger(walkParameter, value);
}

void PathFollower::finishWalk() {
    moving_ = false;
    ++walksEnded_;
    setWalkParameter(0);
    // Last, so that a handler may hide this walker or send it on a new walk.
    onWalkEnd.invoke();
}

namespace {

// Yaw (radians) of a horizontal direction, +z forward.
float yawOf(glm::vec3 d) { return std::atan2(d.x, d.z); }

// Brings an angle into -pi..pi, so a turn takes the short way round: from 170 to -170 degrees the
// raw difference is -340, which becomes +20.
float wrapPi(float a) {
    constexpr float kPi = 3.14159265358979f;
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

void PathFollower::update() {
    if (!moving_) return;
    WaypointPath* p = path.get();
    // Waypoints can be removed during a walk, and waypoint() throws for an index past the end, so
    // the count is checked again here.
    if (!p || target_ >= p->waypointCount()) {
        log::warn(str("PathFollower on ", object().path(), ": its path is gone; walk stopped"));
        stopMoving();
        return;
    }
    SceneObject self = object();
    glm::vec3 pos = self.position();
    float budget = std::max(0.0f, speed) * time().deltaTime;
    glm::vec3 heading{0.0f};
    constexpr float kArrive = 1e-4f;
    // One frame may pass several waypoints. With 0.5 to spend, a target 0.2 away and the next 1.0
    // further, the walker reaches the first and goes 0.3 towards the second.
    while (true) {
        glm::vec3 to = p->waypoint(target_) - pos;
        float dist = glm::length(to);
        // A waypoint at the walker's own position gives no direction, so the previous heading
        // stays and nothing is divided by zero.
        if (dist > kArrive) heading = to / dist;
        if (dist <= budget || dist <= kArrive) {
            pos += to;
            budget -= dist;
            if (++target_ >= p->waypointCount()) {
                // Written before finishWalk, so that onWalkEnd handlers find the walker at the
                // last waypoint.
                self.setPosition(pos);
                finishWalk();
                return;
            }
            continue;
        }
        pos += to / dist * budget;
        break;
    }
    self.setPosition(pos);

    glm::vec3 flat{heading.x, 0.0f, heading.z};
    if (faceMovement && glm::length(flat) > 1e-4f) {
        // Turn in world space about the vertical axis, keeping the walker upright.
        glm::vec3 fwd = self.forward();
        // A forward vector pointing straight up or down has no yaw; 0 stands in for it.
        float current = glm::length(glm::vec2(fwd.x, fwd.z)) > 1e-4f ? yawOf(fwd) : 0.0f;
        float want = yawOf(flat);
        float diff = wrapPi(want - current);
        if (turnSpeed > 0.0f) {
            float step = glm::radians(turnSpeed) * time().deltaTime;
            diff = std::clamp(diff, -step, step);
        }
        self.setRotation(glm::angleAxis(current + diff, glm::vec3(0, 1, 0)));
    }
}

void registerPathTypes(TypeRegistry& r) {
    r.add<WaypointPath>("WaypointPath");
    r.add<PathFollower>("PathFollower")
        .field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("turnSpeed", &PathFollower::turnSpeed)
        .field("faceMovement", &PathFollower::faceMovement)
        .field("startOnShown", &PathFollower::startOnShown)
        .field("animator", &PathFollower::animator)
        .field("walkParameter", &PathFollower::walkParameter)
        .field("onWalkEnd", &PathFollower::onWalkEnd)
        .op("StartMoving", &PathFollower::StartMoving)
        .op("StopMoving", &PathFollower::StopMoving);
}

}  // namespace cl
