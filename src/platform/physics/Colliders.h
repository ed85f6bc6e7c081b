#pragma once
// Colliders: the shapes that bodies are made of, static scenery, and trigger volumes.
//
// A collider moves with the nearest RigidBody on its object or a parent of it; without one it is
// static. A trigger collider (isTrigger) never pushes anything; it reports contacts instead.
// Switching a collider off (component disabled or object hidden) takes it out of the world.

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/content/Asset.h"
#include "platform/core/Object.h"

namespace cl {

namespace physics_detail {
// A pointer into the world's records that a template copy must not share.
template <class T>
struct Unshared {
    T* p = nullptr;
    Unshared() = default;
    Unshared(const Unshared&) {}
    Unshared& operator=(const Unshared&) {
        p = nullptr;
        return *this;
    }
};
struct ColliderSlot;
struct BodyRec;
}  // namespace physics_detail

enum class ColliderShape { Box, Sphere, Capsule, Mesh, Terrain };

class Collider : public Behaviour {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // offset in the object's own frame
    float friction = 0.6f;
    float bounciness = 0.0f;

    virtual ColliderShape shape() const = 0;
    // The object of the body this collider moves with; none when it is static.
    SceneObject attachedBody() const;

protected:
    Collider() = default;
    Collider(const Collider&) = default;
    void onShown() override;
    void onHidden() override;

private:
    friend class PhysicsWorld;
    physics_detail::Unshared<physics_detail::ColliderSlot> slot_;
};

class BoxCollider : public Collider {
    CL_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1.0f};  // full edge lengths, before the object's scale
    ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
    CL_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
};

class CapsuleCollider : public Collider {
    CL_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis: 0 x, 1 y, 2 z
    ColliderShape shape() const override { return ColliderShape::Capsule; }
};

// A static triangle mesh: the vertices and triangles given here, or those of `mesh` as the
// world's mesh source supplies them. Meshes never move with a body.
class MeshCollider : public Collider {
    CL_COMPONENT(MeshCollider)
public:
    MeshAsset mesh;
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    ColliderShape shape() const override { return ColliderShape::Mesh; }
};

// Terrain as a height field: samplesX × samplesZ heights in metres, row by row along z, the
// first sample at the object's position, samples cellSize apart along +x and +z.
class TerrainCollider : public Collider {
    CL_COMPONENT(TerrainCollider)
public:
    int samplesX = 2;
    int samplesZ = 2;
    glm::vec2 cellSize{1.0f, 1.0f};
    std::vector<float> heights;
    ColliderShape shape() const override { return ColliderShape::Terrain; }
    // Height of the surface at a world (x, z), bilinear between samples, as the terrain is placed
    // (unrotated); outside the grid the nearest edge.
    float heightAt(float worldX, float worldZ) const;
};

}  // namespace cl
