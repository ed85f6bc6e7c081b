#pragma once
// The physics world: Bullet stepped at the engine's fixed rate, with trigger contacts delivered
// to behaviours and ray and line casts for the game.
//
// Each fixed step: bodies take up poses the game set since the last step, the world steps,
// bodies write their poses back to their objects, then trigger contacts that started or ended in
// that step go out through Engine::sendTriggerEnter/Exit, to both sides. A body counts as one
// side however many of its colliders touch; the side's object is the body's object. A contact
// whose trigger or collider is switched off or destroyed ends quietly, with no exit. Of the two
// sides, the one that joined the world first hears first.
//
// Everything happens on the main thread in a fixed order, so the same inputs give the same
// poses step by step.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Object.h"

class btRigidBody;
class btDiscreteDynamicsWorld;

namespace cl {

class Engine;
class TypeRegistry;
class RigidBody;
class Collider;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    SceneObject object;  // the object of the collider that was hit
    SceneObject body;    // the object of its body; none for static scenery
    Ref<Collider> collider;
};

struct QueryFilter {
    SceneObject ignoreBody;    // the caster's own body, say
    bool hitTriggers = false;  // trigger volumes are passed through unless this is set
};

// Something that lives on a body's Bullet object (the raycast vehicle); attached whenever the
// body is in the world and detached before it leaves or is rebuilt.
class BodyAttachment {
public:
    virtual ~BodyAttachment() = default;
    virtual void attach(btRigidBody& body, btDiscreteDynamicsWorld& world) = 0;
    virtual void detach(btDiscreteDynamicsWorld& world) = 0;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step (the engine's fixed-step hook calls this).
    void step(float dt);

    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      const QueryFilter& filter = {});
    // How far the nearest solid thing is along any of the parallel rays from `origins` (as
    // `raycast` would find it for each), or none within `maxDistance`.
    std::optional<float> nearestRayHit(std::span<const glm::vec3> origins, glm::vec3 direction, float maxDistance,
                                       const QueryFilter& filter = {});
    std::optional<RaycastHit> linecast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter = {});
    // A ball of `radius` swept from `origin` along `direction`: the first thing it would touch.
    // `distance` is how far the ball's centre travels before it touches; a ball that starts
    // inside something does not report it.
    std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                         const QueryFilter& filter = {});

    glm::vec3 gravity() const;
    void setGravity(glm::vec3 g);

    // Vertices and triangles of a mesh asset, for MeshColliders that name one.
    using MeshSource = std::function<bool(std::string_view name, std::vector<glm::vec3>& vertices,
                                          std::vector<int>& triangles)>;
    void setMeshSource(MeshSource source);

    struct Stats {
        int bodies = 0;          // in the world now
        int staticColliders = 0; // solid scenery
        int triggers = 0;        // trigger volumes, static and on bodies
        int contacts = 0;        // trigger contacts in progress
    };
    Stats stats() const;
    std::uint64_t stepCount() const;

    // --- for components and the vehicle package ---
    void add(RigidBody& body);
    void remove(RigidBody& body);
    void add(Collider& collider);
    void remove(Collider& collider);
    void bodyKinematicChanged(RigidBody& body);
    btRigidBody* nativeBody(const RigidBody& body) const;  // none until built
    btDiscreteDynamicsWorld& nativeWorld();
    void addAttachment(RigidBody& body, BodyAttachment* attachment);
    void removeAttachment(BodyAttachment* attachment);
    // The nearest solid hit for a wheel ray, passing through the given body and all triggers.
    // Returns the Bullet body hit, or none.
    const btRigidBody* wheelRay(glm::vec3 from, glm::vec3 to, const RigidBody* ignore,
                                glm::vec3& point, glm::vec3& normal, float& fraction);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Puts a PhysicsWorld into the engine's services and steps it at the fixed rate.
PhysicsWorld& installPhysics(Engine& engine);
// The engine's physics world, or none when it has none.
PhysicsWorld* findPhysics(Engine& engine);

void registerPhysicsTypes(TypeRegistry& registry);

}  // namespace cl
