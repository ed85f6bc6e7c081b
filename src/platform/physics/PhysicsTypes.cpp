// Content names of the physics components and their designer-set fields.
#include "platform/content/TypeRegistry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace cl {

namespace {
// Adds the fields that the collider types share and returns the same builder, so that a caller can
// chain the fields of its own shape.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& b) {
    // Base members named through T, so that the registry reads them on a T.
    return b.template field<bool>("isTrigger", &T::isTrigger)
        .template field<glm::vec3>("center", &T::center)
        .template field<float>("friction", &T::friction)
        .template field<float>("bounciness", &T::bounciness);
}
}  // namespace

// The strings are the names that content uses, so renaming one breaks content that holds it, while
// a member can be renamed freely. `SetKinematic` is bound to the method, which also tells a
// registered body about the change.
void registerPhysicsTypes(TypeRegistry& r) {
    r.add<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("useGravity", &RigidBody::useGravity)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("centerOfMass", &RigidBody::centerOfMass)
        .field("freezeRotation", &RigidBody::freezeRotation)
        .op("SetKinematic", &RigidBody::setKinematic);

    // `colliderFields` takes its builder by non-const reference, so each one is held in a local
    // first.
    auto box = r.add<BoxCollider>("BoxCollider");
    colliderFields(box).field("size", &BoxCollider::size);
    auto sphere = r.add<SphereCollider>("SphereCollider");
    colliderFields(sphere).field("radius", &SphereCollider::radius);
    auto capsule = r.add<CapsuleCollider>("CapsuleCollider");
    colliderFields(capsule)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    // `mesh` is used only when `vertices` is empty.
    auto mesh = r.add<MeshCollider>("MeshCollider");
    colliderFields(mesh)
        .field("mesh", &MeshCollider::mesh)
        .field("vertices", &MeshCollider::vertices)
        .field("triangles", &MeshCollider::triangles);
    // The fields depend on each other: 3 by 4 samples need exactly 12 heights, or the collider is
    // left out.
    auto terrain = r.add<TerrainCollider>("TerrainCollider");
    colliderFields(terrain)
        .field("samplesX", &TerrainCollider::samplesX)
        .field("samplesZ", &TerrainCollider::samplesZ)
        .field("cellSize", &TerrainCollider::cellSize)
        .field("heights", &TerrainCollider::heights);
}

}  // namespace cl
