#pragma once
// A rigid body: its object moves under physics, carrying the colliders on it and its children.
//
// The game may still set the object's pose: the body follows (a teleport that keeps its
// velocity). Kinematic holds the body where it is; physics no longer moves it, the game still
// may, and other bodies meet it as an immovable wall. Releasing it starts it from rest.

#include <glm/vec3.hpp>

#include "platform/core/Object.h"
#include "platform/physics/Colliders.h"

namespace cl {

class RigidBody : public Behaviour {
    CL_COMPONENT(RigidBody)
public:
    // Designer-set.
    float mass = 1.0f;            // kilograms
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;            // linear damping, 0..1 per second
    float angularDrag = 0.05f;
    glm::vec3 centerOfMass{0.0f}; // in the object's frame
    bool freezeRotation = false;

    void setKinematic(bool kinematic);
    bool kinematic() const { return isKinematic; }

    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    glm::vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(glm::vec3 w);
    // An instantaneous change of momentum (kg·m/s) at the centre of mass or at a world point.
    void addImpulse(glm::vec3 impulse);
    void addImpulseAtPosition(glm::vec3 impulse, glm::vec3 worldPoint);
    // A force (N) for the coming physics step.
    void addForce(glm::vec3 force);
    // Whether the body is in the physics world now (its object shown, the component enabled).
    bool simulated() const;

protected:
    void onShown() override;
    void onHidden() override;

private:
    friend class PhysicsWorld;
    physics_detail::Unshared<physics_detail::BodyRec> rec_;
    // What the game asked for before the body was built.
    glm::vec3 pendingVelocity_{0.0f}, pendingAngular_{0.0f}, pendingImpulse_{0.0f};
    bool hasPendingVelocity_ = false, hasPendingAngular_ = false;
};

}  // namespace cl
