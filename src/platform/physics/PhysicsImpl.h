#pragma once
// The physics world's private side, shared by its source files and nothing else: the records kept
// for bodies and colliders, the Bullet conversions, and the world's implementation. The files:
//   PhysicsShapes.cpp   collider shapes as Bullet shapes
//   PhysicsBodies.cpp   bodies and colliders coming and going (structure, attachments, mass state)
//   PhysicsStep.cpp     the step, poses in and out, trigger contacts
//   PhysicsQueries.cpp  ray and line casts, the wheels' rays
//   PhysicsWorld.cpp    the public world and the components' hooks

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace cl {

namespace physics_detail {

enum class Kind { BodySolid, BodyTrigger, StaticSolid, StaticTrigger };

// Collision groups. Static scenery never meets static scenery; a trigger on a body meets bodies
// and triggers but not the ground it drives over.
enum Group : int { kBodySolid = 1, kStaticSolid = 2, kStaticTrigger = 16, kBodyTrigger = 64 };
constexpr int kMaskBody = kBodySolid | kStaticSolid | kStaticTrigger | kBodyTrigger;
constexpr int kMaskKinematic = kBodySolid | kStaticTrigger | kBodyTrigger;
constexpr int kMaskStatic = kBodySolid;
constexpr int kMaskStaticTrigger = kBodySolid | kBodyTrigger;
constexpr int kMaskBodyTrigger = kBodySolid | kStaticTrigger | kBodyTrigger;

// The user pointer of every Bullet object we add.
struct ProxyTag {
    Kind kind = Kind::StaticSolid;
    std::uint64_t key = 0;  // contact side: the body's serial or the static collider's serial
    ObjectId object;        // who hears about contacts: the body's object or the collider's
    BodyRec* body = nullptr;
    std::vector<ComponentId>* childColliders = nullptr;  // compound child index → collider
    ComponentId collider;                                // for single-collider objects
    bool trigger() const { return kind == Kind::BodyTrigger || kind == Kind::StaticTrigger; }
};

// The Bullet shape of one collider, with the data it points into.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<float> heights;
    btTransform offset = btTransform::getIdentity();  // shape frame within the collider's frame
};

struct ColliderSlot {
    ComponentId comp;
    ObjectId object;
    std::uint64_t serial = 0;
    bool trigger = false;
    BodyRec* owner = nullptr;  // moving with this body
    bool isStatic = false;     // built as scenery of its own
    bool resolved = false;     // owner and isStatic worked out since the last change
    bool warned = false;
    // Built as static scenery:
    BuiltShape built;
    std::unique_ptr<btCollisionObject> native;
    ProxyTag tag;
    glm::mat4 lastMatrix{0.0f};
    bool inWorld = false;
    // The local poses of the object and of each of its parents when the step last worked out its
    // matrix: while every one of them is as it was, the matrix is too, and the step need not
    // multiply it out again. Empty when not known.
    struct SeenPose {
        ObjectId id;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    std::vector<SeenPose> seen;
};

struct TriggerPart {
    BuiltShape built;
    std::unique_ptr<btCollisionObject> native;
    btTransform local;  // in the body's centre-of-mass frame
    ProxyTag tag;
};

struct BodyRec {
    ComponentId comp;
    ObjectId object;
    std::uint64_t serial = 0;
    std::unique_ptr<btRigidBody> native;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<BuiltShape> children;
    std::vector<ComponentId> childColliders;
    std::vector<TriggerPart> triggers;
    std::vector<std::uint64_t> signature;  // serials of the colliders it was built from
    ProxyTag tag;
    bool inWorld = false;
    bool kinematic = false;
    float mass = 1.0f;
    bool useGravity = true;
    btVector3 inertia{1, 1, 1};
    glm::vec3 com{0.0f};
    glm::vec3 lastPos{0.0f};
    glm::quat lastRot{1, 0, 0, 0};
    std::vector<BodyAttachment*> attachments;
    bool attached = false;
};

inline btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 gl(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat gl(const btQuaternion& q) { return glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform bt(glm::vec3 p, glm::quat q) { return btTransform(bt(q), bt(p)); }

inline glm::vec3 lossyScale(const glm::mat4& m) {
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

inline ProxyTag* tagOf(const btCollisionObject* o) { return o ? static_cast<ProxyTag*>(o->getUserPointer()) : nullptr; }

// Rejects pairs within one body, then applies the group masks.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        ProxyTag* a = tagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        ProxyTag* b = tagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return !(a && b && a->key == b->key);
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        // The sub-simplex cast loses centimetres against large boxes (a ground slab); GJK holds.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    std::uint64_t ignoreKey = 0;
    bool hitTriggers = false;
    int childIndex = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ProxyTag* t = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!t) return false;
        if (ignoreKey && t->key == ignoreKey) return false;
        return hitTriggers || !t->trigger();
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};

}  // namespace physics_detail

// Private to this folder: the world's files name the records without the namespace.
using namespace physics_detail;

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, some 4 MB
// written through at start; a level has a few hundred touching pairs at most, and past the pool
// the dispatcher allocates the rest one by one.
inline btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

struct PhysicsWorld::Impl {
    Engine& engine;
    btDefaultCollisionConfiguration config{collisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;
    MeshSource meshSource;

    std::vector<std::unique_ptr<BodyRec>> bodies;        // registration order
    std::vector<std::unique_ptr<ColliderSlot>> slots;    // registration order
    std::uint64_t nextSerial = 1;
    bool structureDirty = false;
    bool aabbStale = false;
    std::uint64_t steps = 0;

    struct Contact {
        std::uint64_t a, b;  // a < b
        ObjectId oa, ob;
        bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool sameKeys(const Contact& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Contact> contacts;           // in progress, sorted
    std::vector<std::uint64_t> quietKeys;    // sides removed since the last step
    std::vector<std::pair<ComponentId, BodyAttachment*>> pendingAttachments;

    explicit Impl(Engine& e);
    ~Impl();

    // --- shapes (PhysicsShapes.cpp) ---
    static void boxMesh(glm::vec3 half, BuiltShape& out);
    bool buildShape(Collider& c, const glm::vec3& scale, BuiltShape& out, bool staticSolid = false);
    static void colliderPose(Collider& c, glm::vec3& pos, glm::quat& rot, glm::mat4& m);

    // --- bodies and colliders coming and going (PhysicsBodies.cpp) ---
    RigidBody* bodyComponent(BodyRec& b);
    Collider* colliderComponent(ColliderSlot& s);
    BodyRec* ownerOf(Collider& c);
    void quiet(std::uint64_t key);
    void flush();
    void buildStatic(ColliderSlot& s, Collider& c);
    void removeStatic(ColliderSlot& s, bool quietly);
    void detachAll(BodyRec& b);
    void attachAll(BodyRec& b);
    void flushAttachments();
    void removeBody(BodyRec& b, bool quietly);
    void rebuildBody(BodyRec& b, std::vector<std::uint64_t> sig);
    void applyMassState(BodyRec& b);
    void addBody(BodyRec& b);
    void setKinematic(BodyRec& b, bool kinematic);
    void pollFields(BodyRec& b, RigidBody& rb);

    // --- the step and its trigger contacts (PhysicsStep.cpp) ---
    void syncIn();
    void syncOut();
    void refreshForQueries();
    void collectContacts(std::vector<Contact>& out);
    void step(float dt);
    void deliver(const Contact& c, bool enter);

    // --- queries (PhysicsQueries.cpp) ---
    std::optional<RaycastHit> ray(const btVector3& from, const btVector3& to, float length, const QueryFilter& f);
    // Kept between queries, so a query does not allocate them anew.
    std::vector<const btBroadphaseProxy*> rayCandidates;
    std::vector<std::pair<btScalar, const btBroadphaseProxy*>> rayOrder;
};

}  // namespace cl
