#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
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

}  // namespace physics_detail

using namespace physics_detail;

namespace {

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
btTransform bt(glm::vec3 p, glm::quat q) { return btTransform(bt(q), bt(p)); }

glm::vec3 lossyScale(const glm::mat4& m) {
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

ProxyTag* tagOf(const btCollisionObject* o) { return o ? static_cast<ProxyTag*>(o->getUserPointer()) : nullptr; }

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

}  // namespace

struct PhysicsWorld::Impl {
    Engine& engine;
    btDefaultCollisionConfiguration config;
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

    explicit Impl(Engine& e) : engine(e) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    }

    ~Impl() {
        for (auto& b : bodies) removeBody(*b, false);
        for (auto& s : slots) removeStatic(*s, false);
    }

    // --- shapes ---

    // Twelve triangles: rays and wheels meet a large slab exactly, where the convex cast
    // against a box of hundreds of metres is centimetres off.
    static void boxMesh(glm::vec3 half, BuiltShape& out) {
        for (int i = 0; i < 8; ++i) {
            glm::vec3 p((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
            out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z});
        }
        out.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        out.mesh = std::make_unique<btTriangleIndexVertexArray>(12, out.indices.data(), 3 * sizeof(int), 8,
                                                                out.vertices.data(), 3 * sizeof(btScalar));
        out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
    }

    bool buildShape(Collider& c, const glm::vec3& scale, BuiltShape& out, bool staticSolid = false) {
        glm::vec3 s = glm::abs(scale);
        float maxS = std::max({s.x, s.y, s.z});
        switch (c.shape()) {
            case ColliderShape::Box: {
                auto& box = static_cast<BoxCollider&>(c);
                glm::vec3 half = glm::max(glm::abs(box.size) * s * 0.5f, glm::vec3(0.005f));
                if (staticSolid) boxMesh(half, out);
                else out.shape = std::make_unique<btBoxShape>(bt(half));
                return true;
            }
            case ColliderShape::Sphere: {
                auto& sp = static_cast<SphereCollider&>(c);
                out.shape = std::make_unique<btSphereShape>(std::max(0.005f, std::abs(sp.radius) * maxS));
                return true;
            }
            case ColliderShape::Capsule: {
                auto& cap = static_cast<CapsuleCollider&>(c);
                int axis = std::clamp(cap.direction, 0, 2);
                if (axis != cap.direction)
                    log::warn(str("CapsuleCollider on '", c.object().name(), "': direction ", cap.direction,
                                  " is not 0, 1 or 2; using ", axis));
                float along = s[axis];
                float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
                float r = std::max(0.005f, std::abs(cap.radius) * across);
                float h = std::max(0.0f, std::abs(cap.height) * along - 2 * r);
                if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, h);
                else if (axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, h);
                else out.shape = std::make_unique<btCapsuleShapeZ>(r, h);
                return true;
            }
            case ColliderShape::Mesh: {
                auto& m = static_cast<MeshCollider&>(c);
                std::vector<glm::vec3> verts = m.vertices;
                std::vector<int> tris = m.triangles;
                if (verts.empty() && !m.mesh.empty()) {
                    if (!meshSource || !meshSource(m.mesh.name, verts, tris)) {
                        log::warn(str("MeshCollider on '", c.object().name(), "': mesh '", m.mesh.name,
                                      "' is not available; collider left out"));
                        return false;
                    }
                }
                std::size_t triCount = tris.size() / 3;
                for (std::size_t i = 0; i < triCount * 3; ++i) {
                    if (tris[i] < 0 || static_cast<std::size_t>(tris[i]) >= verts.size()) {
                        log::warn(str("MeshCollider on '", c.object().name(), "': triangle index ", tris[i],
                                      " outside its ", verts.size(), " vertices; collider left out"));
                        return false;
                    }
                }
                if (triCount == 0) {
                    log::warn(str("MeshCollider on '", c.object().name(), "' has no triangles; collider left out"));
                    return false;
                }
                for (auto& v : verts) {
                    glm::vec3 p = v * scale;
                    out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z});
                }
                out.indices.assign(tris.begin(), tris.begin() + static_cast<long>(triCount * 3));
                out.mesh = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(triCount), out.indices.data(), 3 * sizeof(int),
                    static_cast<int>(verts.size()), out.vertices.data(), 3 * sizeof(btScalar));
                out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
                return true;
            }
            case ColliderShape::Terrain: {
                auto& t = static_cast<TerrainCollider&>(c);
                if (t.samplesX < 2 || t.samplesZ < 2 ||
                    t.heights.size() != static_cast<std::size_t>(t.samplesX) * static_cast<std::size_t>(t.samplesZ)) {
                    log::warn(str("TerrainCollider on '", c.object().name(), "': ", t.heights.size(),
                                  " heights for a grid of ", t.samplesX, " x ", t.samplesZ, "; collider left out"));
                    return false;
                }
                out.heights.resize(t.heights.size());
                for (std::size_t i = 0; i < t.heights.size(); ++i) out.heights[i] = t.heights[i] * s.y;
                auto [lo, hi] = std::minmax_element(out.heights.begin(), out.heights.end());
                float minH = *lo, maxH = std::max(*hi, *lo + 0.001f);
                auto shape = std::make_unique<btHeightfieldTerrainShape>(t.samplesX, t.samplesZ, out.heights.data(),
                                                                         minH, maxH, 1, false);
                float cx = t.cellSize.x * s.x, cz = t.cellSize.y * s.z;
                shape->setLocalScaling(btVector3(cx, 1, cz));
                // Bullet centres the grid on its bounds; ours starts at the object's origin.
                out.offset.setOrigin(btVector3(cx * (t.samplesX - 1) * 0.5f, (minH + maxH) * 0.5f,
                                               cz * (t.samplesZ - 1) * 0.5f));
                out.shape = std::move(shape);
                return true;
            }
        }
        return false;
    }

    // The collider's frame in the world: its object's pose moved by `center`.
    static void colliderPose(Collider& c, glm::vec3& pos, glm::quat& rot, glm::mat4& m) {
        SceneObject o = c.object();
        m = o.localToWorld();
        pos = glm::vec3(m * glm::vec4(c.center, 1.0f));
        rot = o.rotation();
    }

    // --- structure ---

    RigidBody* bodyComponent(BodyRec& b) { return dynamic_cast<RigidBody*>(engine.component(b.comp)); }
    Collider* colliderComponent(ColliderSlot& s) { return dynamic_cast<Collider*>(engine.component(s.comp)); }

    BodyRec* ownerOf(Collider& c) {
        for (SceneObject o = c.object(); o.alive(); o = o.parent()) {
            for (Component* comp : o.components()) {
                auto* rb = dynamic_cast<RigidBody*>(comp);
                if (rb && rb->rec_.p) return rb->rec_.p;
            }
        }
        return nullptr;
    }

    void quiet(std::uint64_t key) { quietKeys.push_back(key); }

    void flush() {
        if (!structureDirty) return;
        structureDirty = false;
        for (auto& s : slots) {
            Collider* c = colliderComponent(*s);
            if (!c) continue;
            BodyRec* owner = ownerOf(*c);
            bool movable = c->shape() != ColliderShape::Mesh && c->shape() != ColliderShape::Terrain;
            if (owner && !movable && !s->warned) {
                s->warned = true;
                log::warn(str(c->typeName(), " on '", c->object().name(), "' cannot move with a body; it is left out"));
            }
            BodyRec* want = movable ? owner : nullptr;
            bool wantStatic = owner == nullptr;
            if (s->resolved && s->owner == want && s->isStatic == wantStatic) continue;
            removeStatic(*s, true);
            s->owner = want;
            s->isStatic = wantStatic;
            s->resolved = true;
            if (wantStatic) buildStatic(*s, *c);
        }
        for (auto& b : bodies) {
            std::vector<std::uint64_t> sig;
            for (auto& s : slots)
                if (s->owner == b.get()) sig.push_back(s->serial);
            if (!b->native || sig != b->signature) rebuildBody(*b, std::move(sig));
        }
        flushAttachments();
    }

    void buildStatic(ColliderSlot& s, Collider& c) {
        glm::vec3 pos;
        glm::quat rot;
        glm::mat4 m;
        colliderPose(c, pos, rot, m);
        s.built = BuiltShape{};
        if (!buildShape(c, lossyScale(m), s.built, !c.isTrigger)) return;
        s.trigger = c.isTrigger;
        s.tag.kind = s.trigger ? Kind::StaticTrigger : Kind::StaticSolid;
        s.tag.key = s.serial;
        s.tag.object = s.object;
        s.tag.collider = s.comp;
        btTransform t = bt(pos, rot) * s.built.offset;
        if (s.trigger) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(s.built.shape.get());
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o->setWorldTransform(t);
            o->setUserPointer(&s.tag);
            world.addCollisionObject(o.get(), kStaticTrigger, kMaskStaticTrigger);
            o->setActivationState(ISLAND_SLEEPING);
            s.native = std::move(o);
        } else {
            // Static rigid bodies (mass 0), so that wheel rays see them as ground.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.built.shape.get());
            info.m_startWorldTransform = t;
            info.m_friction = c.friction;
            info.m_restitution = c.bounciness;
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setUserPointer(&s.tag);
            world.addRigidBody(rb.get(), kStaticSolid, kMaskStatic);
            s.native = std::move(rb);
        }
        s.lastMatrix = m;
        s.inWorld = true;
        aabbStale = true;
    }

    void removeStatic(ColliderSlot& s, bool quietly) {
        if (s.native) {
            if (s.inWorld) {
                if (auto* rb = btRigidBody::upcast(s.native.get())) world.removeRigidBody(rb);
                else world.removeCollisionObject(s.native.get());
            }
            s.native.reset();
            if (quietly) quiet(s.serial);
        }
        s.built = BuiltShape{};
        s.inWorld = false;
    }

    void detachAll(BodyRec& b) {
        if (!b.attached) return;
        b.attached = false;
        for (BodyAttachment* a : b.attachments) engine.guarded("physics detach", [&] { a->detach(world); });
    }

    void attachAll(BodyRec& b) {
        if (b.attached || !b.native || !b.inWorld) return;
        b.attached = true;
        for (BodyAttachment* a : b.attachments) engine.guarded("physics attach", [&] { a->attach(*b.native, world); });
    }

    void flushAttachments() {
        if (pendingAttachments.empty()) return;
        auto pending = std::move(pendingAttachments);
        pendingAttachments.clear();
        for (auto& [comp, att] : pending) {
            auto* rb = dynamic_cast<RigidBody*>(engine.component(comp));
            if (!rb || !rb->rec_.p) {
                pendingAttachments.emplace_back(comp, att);  // waits for its body
                continue;
            }
            BodyRec& b = *rb->rec_.p;
            b.attachments.push_back(att);
            if (b.attached) engine.guarded("physics attach", [&] { att->attach(*b.native, world); });
            else attachAll(b);
        }
    }

    void removeBody(BodyRec& b, bool quietly) {
        detachAll(b);
        for (auto& t : b.triggers)
            if (t.native) world.removeCollisionObject(t.native.get());
        b.triggers.clear();
        if (b.native && b.inWorld) world.removeRigidBody(b.native.get());
        b.inWorld = false;
        if (quietly && b.native) quiet(b.serial);
    }

    void rebuildBody(BodyRec& b, std::vector<std::uint64_t> sig) {
        RigidBody* rb = bodyComponent(b);
        if (!rb) return;
        btVector3 vel(0, 0, 0), ang(0, 0, 0);
        bool keepVelocity = b.native != nullptr;
        if (keepVelocity) {
            vel = b.native->getLinearVelocity();
            ang = b.native->getAngularVelocity();
        }
        removeBody(b, false);  // rebuilt in the same step: contacts carry on
        b.native.reset();
        b.shape.reset();
        b.children.clear();
        b.childColliders.clear();
        b.signature = std::move(sig);

        SceneObject obj(&engine, b.object);
        glm::vec3 bodyPos = obj.position();
        glm::quat bodyRot = obj.rotation();
        glm::quat invRot = glm::inverse(bodyRot);
        b.com = rb->centerOfMass;
        btTransform toCom(btQuaternion::getIdentity(), bt(-b.com));

        b.tag.kind = Kind::BodySolid;
        b.tag.key = b.serial;
        b.tag.object = b.object;
        b.tag.body = &b;
        b.tag.childColliders = &b.childColliders;

        auto compound = std::make_unique<btCompoundShape>(true, 4);
        float friction = 0.6f, restitution = 0.0f;
        bool firstSolid = true;
        for (auto& s : slots) {
            if (s->owner != &b) continue;
            Collider* c = colliderComponent(*s);
            if (!c) continue;
            glm::vec3 pos;
            glm::quat rot;
            glm::mat4 m;
            colliderPose(*c, pos, rot, m);
            btTransform rel = toCom * bt(invRot * (pos - bodyPos), invRot * rot);
            BuiltShape shape;
            if (!buildShape(*c, lossyScale(m), shape)) continue;
            if (c->isTrigger) {
                TriggerPart part;
                part.local = rel * shape.offset;
                part.built = std::move(shape);
                part.tag.kind = Kind::BodyTrigger;
                part.tag.key = b.serial;
                part.tag.object = b.object;
                part.tag.body = &b;
                part.tag.collider = s->comp;
                b.triggers.push_back(std::move(part));
            } else {
                compound->addChildShape(rel * shape.offset, shape.shape.get());
                b.childColliders.push_back(s->comp);
                if (firstSolid) {
                    friction = c->friction;
                    restitution = c->bounciness;
                    firstSolid = false;
                }
                b.children.push_back(std::move(shape));
            }
        }
        b.mass = std::max(0.001f, rb->mass);
        b.kinematic = rb->isKinematic;
        b.useGravity = rb->useGravity;
        btCollisionShape* used;
        if (compound->getNumChildShapes() > 0) {
            compound->calculateLocalInertia(b.mass, b.inertia);
            b.shape = std::move(compound);
            used = b.shape.get();
        } else {
            // A body without solid colliders still moves; it just meets nothing.
            b.inertia = btVector3(1, 1, 1) * (0.4f * b.mass);
            b.shape = std::make_unique<btEmptyShape>();
            used = b.shape.get();
        }
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, used, b.inertia);
        info.m_startWorldTransform = bt(bodyPos, bodyRot) * btTransform(btQuaternion::getIdentity(), bt(b.com));
        info.m_friction = friction;
        info.m_restitution = restitution;
        info.m_linearDamping = std::clamp(rb->drag, 0.0f, 1.0f);
        info.m_angularDamping = std::clamp(rb->angularDrag, 0.0f, 1.0f);
        b.native = std::make_unique<btRigidBody>(info);
        b.native->setUserPointer(&b.tag);
        b.native->forceActivationState(DISABLE_DEACTIVATION);
        if (rb->freezeRotation) b.native->setAngularFactor(0);
        if (b.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
            b.native->setCollisionFlags(b.native->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        applyMassState(b);
        addBody(b);

        if (keepVelocity && !b.kinematic) {
            b.native->setLinearVelocity(vel);
            b.native->setAngularVelocity(ang);
        }
        if (rb->hasPendingVelocity_) b.native->setLinearVelocity(bt(rb->pendingVelocity_));
        if (rb->hasPendingAngular_) b.native->setAngularVelocity(bt(rb->pendingAngular_));
        if (!b.kinematic && rb->pendingImpulse_ != glm::vec3(0.0f)) b.native->applyCentralImpulse(bt(rb->pendingImpulse_));
        rb->hasPendingVelocity_ = rb->hasPendingAngular_ = false;
        rb->pendingImpulse_ = glm::vec3(0.0f);
        b.lastPos = obj.position();
        b.lastRot = obj.rotation();
        attachAll(b);
    }

    // Mass, flags and gravity for the body's kinematic state (not in the world while this runs).
    void applyMassState(BodyRec& b) {
        btRigidBody& n = *b.native;
        if (b.kinematic) {
            n.setCollisionFlags(n.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            n.setMassProps(0, btVector3(0, 0, 0));
            n.setLinearVelocity(btVector3(0, 0, 0));
            n.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            n.setCollisionFlags(n.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            n.setMassProps(b.mass, b.inertia);
            n.updateInertiaTensor();
        }
        if (b.useGravity) {
            n.setFlags(n.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            n.setGravity(world.getGravity());
        } else {
            n.setFlags(n.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            n.setGravity(btVector3(0, 0, 0));
        }
    }

    void addBody(BodyRec& b) {
        world.addRigidBody(b.native.get(), kBodySolid, b.kinematic ? kMaskKinematic : kMaskBody);
        b.native->forceActivationState(DISABLE_DEACTIVATION);
        b.native->setInterpolationWorldTransform(b.native->getWorldTransform());
        for (auto& t : b.triggers) {
            t.native = std::make_unique<btCollisionObject>();
            t.native->setCollisionShape(t.built.shape.get());
            t.native->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            t.native->setWorldTransform(b.native->getWorldTransform() * t.local);
            t.native->setUserPointer(&t.tag);
            world.addCollisionObject(t.native.get(), kBodyTrigger, kMaskBodyTrigger);
            t.native->forceActivationState(DISABLE_DEACTIVATION);
        }
        b.inWorld = true;
        aabbStale = true;
    }

    // Held or released: out of the world and back with the new mass and masks, in place. The
    // contacts it had are found again in the coming step, so no trigger fires for the switch.
    void setKinematic(BodyRec& b, bool kinematic) {
        if (!b.native || b.kinematic == kinematic) {
            b.kinematic = kinematic;
            return;
        }
        world.removeRigidBody(b.native.get());
        b.kinematic = kinematic;
        applyMassState(b);
        b.native->setLinearVelocity(btVector3(0, 0, 0));
        b.native->setAngularVelocity(btVector3(0, 0, 0));
        b.native->clearForces();
        world.addRigidBody(b.native.get(), kBodySolid, kinematic ? kMaskKinematic : kMaskBody);
        b.native->forceActivationState(DISABLE_DEACTIVATION);
        b.native->setInterpolationWorldTransform(b.native->getWorldTransform());
        aabbStale = true;
    }

    // Designer fields the game may write directly between steps.
    void pollFields(BodyRec& b, RigidBody& rb) {
        if (rb.isKinematic != b.kinematic) setKinematic(b, rb.isKinematic);
        float m = std::max(0.001f, rb.mass);
        if (m != b.mass || rb.useGravity != b.useGravity) {
            if (m != b.mass) {
                b.inertia *= m / b.mass;
                b.mass = m;
            }
            b.useGravity = rb.useGravity;
            if (!b.kinematic) {
                b.native->setMassProps(b.mass, b.inertia);
                b.native->updateInertiaTensor();
            }
            if (b.useGravity) {
                b.native->setFlags(b.native->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                b.native->setGravity(world.getGravity());
            } else {
                b.native->setFlags(b.native->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                b.native->setGravity(btVector3(0, 0, 0));
            }
        }
    }

    // --- the step ---

    void syncIn() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.inWorld) continue;
            RigidBody* rb = bodyComponent(b);
            if (!rb) continue;
            pollFields(b, *rb);
            SceneObject obj(&engine, b.object);
            glm::vec3 p = obj.position();
            glm::quat q = obj.rotation();
            if (p != b.lastPos || q != b.lastRot) {
                // The game moved it.
                btTransform t = bt(p, q) * btTransform(btQuaternion::getIdentity(), bt(b.com));
                bool far = glm::length(p - b.lastPos) > 1.0f;
                b.native->setWorldTransform(t);
                if (!b.kinematic || far) b.native->setInterpolationWorldTransform(t);
                b.lastPos = p;
                b.lastRot = q;
            }
            for (auto& t : b.triggers) t.native->setWorldTransform(b.native->getWorldTransform() * t.local);
        }
        for (auto& sp : slots) {
            ColliderSlot& s = *sp;
            if (!s.inWorld) continue;
            SceneObject o(&engine, s.object);
            if (!o.alive()) continue;
            glm::mat4 m = o.localToWorld();
            if (m == s.lastMatrix) continue;
            Collider* c = colliderComponent(s);
            if (!c) continue;
            glm::vec3 newScale = lossyScale(m), oldScale = lossyScale(s.lastMatrix);
            if (glm::any(glm::greaterThan(glm::abs(newScale - oldScale), glm::vec3(1e-5f)))) {
                removeStatic(s, false);
                buildStatic(s, *c);
                continue;
            }
            glm::vec3 pos;
            glm::quat rot;
            colliderPose(*c, pos, rot, m);
            s.native->setWorldTransform(bt(pos, rot) * s.built.offset);
            world.updateSingleAabb(s.native.get());
            s.lastMatrix = m;
        }
    }

    void syncOut() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.inWorld || b.kinematic) continue;
            SceneObject obj(&engine, b.object);
            if (!obj.alive()) continue;
            btTransform t = b.native->getWorldTransform() * btTransform(btQuaternion::getIdentity(), bt(-b.com));
            obj.setPose(gl(t.getOrigin()), gl(t.getRotation()));
            b.lastPos = obj.position();
            b.lastRot = obj.rotation();
        }
    }

    void refreshForQueries() {
        flush();
        if (!aabbStale) return;
        for (auto& bp : bodies)
            if (bp->inWorld)
                for (auto& t : bp->triggers) t.native->setWorldTransform(bp->native->getWorldTransform() * t.local);
        world.updateAabbs();
        aabbStale = false;
    }

    void collectContacts(std::vector<Contact>& out) {
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            ProxyTag* a = tagOf(m->getBody0());
            ProxyTag* b = tagOf(m->getBody1());
            if (!a || !b || (!a->trigger() && !b->trigger())) continue;
            bool touching = false;
            for (int j = 0; j < m->getNumContacts() && !touching; ++j)
                touching = m->getContactPoint(j).getDistance() <= 0;
            if (!touching) continue;
            if (a->key > b->key) std::swap(a, b);
            out.push_back({a->key, b->key, a->object, b->object});
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.sameKeys(y); }),
                  out.end());
    }

    void step(float dt) {
        if (!(dt > 0.0f)) return;
        flush();
        syncIn();
        world.stepSimulation(dt, 0, dt);
        ++steps;
        syncOut();
        aabbStale = true;

        std::vector<Contact> now;
        collectContacts(now);
        std::sort(quietKeys.begin(), quietKeys.end());
        auto isQuiet = [&](std::uint64_t k) { return std::binary_search(quietKeys.begin(), quietKeys.end(), k); };
        std::vector<Contact> entered, exited;
        std::size_t i = 0, j = 0;
        while (i < contacts.size() || j < now.size()) {
            if (j == now.size() || (i < contacts.size() && contacts[i] < now[j])) {
                const Contact& c = contacts[i++];
                if (!isQuiet(c.a) && !isQuiet(c.b)) exited.push_back(c);
            } else if (i == contacts.size() || now[j] < contacts[i]) {
                entered.push_back(now[j++]);
            } else {
                ++i;
                ++j;
            }
        }
        contacts = std::move(now);
        quietKeys.clear();

        // Delivered after the step, when every pose is written: handlers may move, hide or destroy.
        for (const Contact& c : exited) deliver(c, false);
        for (const Contact& c : entered) deliver(c, true);
    }

    void deliver(const Contact& c, bool enter) {
        SceneObject a(&engine, c.oa), b(&engine, c.ob);
        if (!a.alive() || !b.alive()) return;
        if (enter) {
            engine.sendTriggerEnter(a, b);
            if (a.alive() && b.alive()) engine.sendTriggerEnter(b, a);
        } else {
            engine.sendTriggerExit(a, b);
            if (a.alive() && b.alive()) engine.sendTriggerExit(b, a);
        }
    }

    // --- queries ---

    std::optional<RaycastHit> ray(const btVector3& from, const btVector3& to, float length, const QueryFilter& f) {
        refreshForQueries();
        RayCallback cb(from, to);
        if (f.ignoreBody.alive())
            if (auto* rb = f.ignoreBody.getComponent<RigidBody>(); rb && rb->rec_.p) cb.ignoreKey = rb->rec_.p->serial;
        cb.hitTriggers = f.hitTriggers;
        world.rayTest(from, to, cb);
        if (!cb.hasHit()) return std::nullopt;
        ProxyTag* t = tagOf(cb.m_collisionObject);
        if (!t) return std::nullopt;
        RaycastHit hit;
        hit.point = gl(cb.m_hitPointWorld);
        hit.normal = gl(cb.m_hitNormalWorld.normalized());
        hit.distance = float(cb.m_closestHitFraction) * length;
        ComponentId cid = t->collider;
        if (t->kind == Kind::BodySolid && t->childColliders && cb.childIndex >= 0 &&
            cb.childIndex < static_cast<int>(t->childColliders->size()))
            cid = (*t->childColliders)[static_cast<std::size_t>(cb.childIndex)];
        Collider* col = dynamic_cast<Collider*>(engine.component(cid));
        hit.collider = col;
        hit.object = col ? col->object() : SceneObject(&engine, t->object);
        if (t->body) hit.body = SceneObject(&engine, t->body->object);
        return hit;
    }
};

// --- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) { impl_->step(dt); }

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                const QueryFilter& filter) {
    float len = glm::length(direction);
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
    glm::vec3 to = origin + direction / len * maxDistance;
    return impl_->ray(bt(origin), bt(to), maxDistance, filter);
}

std::optional<RaycastHit> PhysicsWorld::linecast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter) {
    float len = glm::length(to - from);
    if (!(len > 0.0f)) return std::nullopt;
    return impl_->ray(bt(from), bt(to), len, filter);
}

glm::vec3 PhysicsWorld::gravity() const { return gl(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(glm::vec3 g) {
    impl_->world.setGravity(bt(g));
    for (auto& b : impl_->bodies)
        if (b->native && b->useGravity) b->native->setGravity(bt(g));
}

void PhysicsWorld::setMeshSource(MeshSource source) { impl_->meshSource = std::move(source); }

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    for (auto& b : impl_->bodies)
        if (b->inWorld) {
            ++s.bodies;
            s.triggers += static_cast<int>(b->triggers.size());
        }
    for (auto& c : impl_->slots)
        if (c->inWorld) (c->trigger ? s.triggers : s.staticColliders) += 1;
    s.contacts = static_cast<int>(impl_->contacts.size());
    return s;
}

std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::add(RigidBody& body) {
    if (body.rec_.p) return;
    auto rec = std::make_unique<BodyRec>();
    rec->comp = body.id();
    rec->object = body.object().id();
    rec->serial = impl_->nextSerial++;
    body.rec_.p = rec.get();
    impl_->bodies.push_back(std::move(rec));
    impl_->structureDirty = true;
}

void PhysicsWorld::remove(RigidBody& body) {
    BodyRec* rec = body.rec_.p;
    if (!rec) return;
    body.rec_.p = nullptr;
    impl_->removeBody(*rec, true);
    // Its attachments wait for the body to come back.
    for (BodyAttachment* a : rec->attachments) impl_->pendingAttachments.emplace_back(rec->comp, a);
    for (auto& s : impl_->slots)
        if (s->owner == rec) {
            s->owner = nullptr;
            s->resolved = false;
        }
    std::erase_if(impl_->bodies, [&](const std::unique_ptr<BodyRec>& b) { return b.get() == rec; });
    impl_->structureDirty = true;
}

void PhysicsWorld::add(Collider& collider) {
    if (collider.slot_.p) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->comp = collider.id();
    slot->object = collider.object().id();
    slot->serial = impl_->nextSerial++;
    collider.slot_.p = slot.get();
    impl_->slots.push_back(std::move(slot));
    impl_->structureDirty = true;
}

void PhysicsWorld::remove(Collider& collider) {
    ColliderSlot* slot = collider.slot_.p;
    if (!slot) return;
    collider.slot_.p = nullptr;
    impl_->removeStatic(*slot, true);
    if (slot->owner) impl_->quiet(slot->owner->serial);
    std::erase_if(impl_->slots, [&](const std::unique_ptr<ColliderSlot>& s) { return s.get() == slot; });
    impl_->structureDirty = true;
}

void PhysicsWorld::bodyKinematicChanged(RigidBody& body) {
    if (BodyRec* rec = body.rec_.p) impl_->setKinematic(*rec, body.isKinematic);
}

btRigidBody* PhysicsWorld::nativeBody(const RigidBody& body) const {
    return body.rec_.p && body.rec_.p->inWorld ? body.rec_.p->native.get() : nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorld::nativeWorld() { return impl_->world; }

void PhysicsWorld::addAttachment(RigidBody& body, BodyAttachment* attachment) {
    impl_->pendingAttachments.emplace_back(body.id(), attachment);
    if (!impl_->structureDirty) impl_->flushAttachments();
}

void PhysicsWorld::removeAttachment(BodyAttachment* attachment) {
    std::erase_if(impl_->pendingAttachments, [&](auto& p) { return p.second == attachment; });
    for (auto& b : impl_->bodies) {
        auto it = std::find(b->attachments.begin(), b->attachments.end(), attachment);
        if (it == b->attachments.end()) continue;
        if (b->attached) impl_->engine.guarded("physics detach", [&] { attachment->detach(impl_->world); });
        b->attachments.erase(it);
    }
}

const btRigidBody* PhysicsWorld::wheelRay(glm::vec3 from, glm::vec3 to, const RigidBody* ignore, glm::vec3& point,
                                          glm::vec3& normal, float& fraction) {
    RayCallback cb(bt(from), bt(to));
    if (ignore && ignore->rec_.p) cb.ignoreKey = ignore->rec_.p->serial;
    impl_->world.rayTest(bt(from), bt(to), cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body || !body->hasContactResponse()) return nullptr;
    point = gl(cb.m_hitPointWorld);
    normal = gl(cb.m_hitNormalWorld.normalized());
    fraction = float(cb.m_closestHitFraction);
    return body;
}

PhysicsWorld& installPhysics(Engine& engine) {
    if (PhysicsWorld* existing = engine.services().find<PhysicsWorld>()) return *existing;
    auto& world = engine.services().set(std::make_shared<PhysicsWorld>(engine));
    PhysicsWorld* w = &world;
    Engine* e = &engine;
    engine.addFixedStepHook([w, e](float dt) {
        // The hook outlives nothing: the world is a service of this engine.
        if (e->services().find<PhysicsWorld>() == w) w->step(dt);
    });
    return world;
}

PhysicsWorld* findPhysics(Engine& engine) { return engine.services().find<PhysicsWorld>(); }

// --- components -----------------------------------------------------------------------------------

namespace {
PhysicsWorld* worldFor(const Component& c) {
    if (!c.alive()) return nullptr;
    PhysicsWorld* w = findPhysics(c.engine());
    if (!w) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            log::warn(str(c.typeName(), " on '", c.object().name(), "': the engine has no physics world"));
        }
    }
    return w;
}
}  // namespace

void Collider::onShown() {
    if (PhysicsWorld* w = worldFor(*this)) w->add(*this);
}
void Collider::onHidden() {
    if (PhysicsWorld* w = worldFor(*this)) w->remove(*this);
}

SceneObject Collider::attachedBody() const {
    for (SceneObject o = object(); o.alive(); o = o.parent())
        if (auto* rb = o.getComponent<RigidBody>(); rb && rb->enabled()) return o;
    return {};
}

float TerrainCollider::heightAt(float worldX, float worldZ) const {
    if (samplesX < 2 || samplesZ < 2 || heights.size() != std::size_t(samplesX) * std::size_t(samplesZ)) return 0.0f;
    glm::vec3 origin = object().position();
    glm::vec3 scale = lossyScale(object().localToWorld());
    float fx = std::clamp((worldX - origin.x) / (cellSize.x * scale.x), 0.0f, float(samplesX - 1));
    float fz = std::clamp((worldZ - origin.z) / (cellSize.y * scale.z), 0.0f, float(samplesZ - 1));
    int x0 = std::min(int(fx), samplesX - 2), z0 = std::min(int(fz), samplesZ - 2);
    float tx = fx - x0, tz = fz - z0;
    auto h = [&](int x, int z) { return heights[std::size_t(z) * std::size_t(samplesX) + std::size_t(x)]; };
    float a = h(x0, z0) * (1 - tx) + h(x0 + 1, z0) * tx;
    float b = h(x0, z0 + 1) * (1 - tx) + h(x0 + 1, z0 + 1) * tx;
    return origin.y + (a * (1 - tz) + b * tz) * scale.y;
}

void RigidBody::onShown() {
    if (PhysicsWorld* w = worldFor(*this)) w->add(*this);
}
void RigidBody::onHidden() {
    if (PhysicsWorld* w = worldFor(*this)) w->remove(*this);
}

bool RigidBody::simulated() const { return rec_.p && rec_.p->inWorld; }

void RigidBody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (!rec_.p || !alive()) return;
    if (PhysicsWorld* w = findPhysics(engine())) w->bodyKinematicChanged(*this);
}

glm::vec3 RigidBody::velocity() const {
    if (rec_.p && rec_.p->native) return gl(rec_.p->native->getLinearVelocity());
    return hasPendingVelocity_ ? pendingVelocity_ : glm::vec3(0.0f);
}

void RigidBody::setVelocity(glm::vec3 v) {
    if (rec_.p && rec_.p->native) {
        if (!rec_.p->kinematic) rec_.p->native->setLinearVelocity(bt(v));
        return;
    }
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
}

glm::vec3 RigidBody::angularVelocity() const {
    if (rec_.p && rec_.p->native) return gl(rec_.p->native->getAngularVelocity());
    return hasPendingAngular_ ? pendingAngular_ : glm::vec3(0.0f);
}

void RigidBody::setAngularVelocity(glm::vec3 w) {
    if (rec_.p && rec_.p->native) {
        if (!rec_.p->kinematic) rec_.p->native->setAngularVelocity(bt(w));
        return;
    }
    pendingAngular_ = w;
    hasPendingAngular_ = true;
}

void RigidBody::addImpulse(glm::vec3 impulse) {
    if (rec_.p && rec_.p->native) {
        if (!rec_.p->kinematic) rec_.p->native->applyCentralImpulse(bt(impulse));
        return;
    }
    if (!isKinematic) pendingImpulse_ += impulse;
}

void RigidBody::addImpulseAtPosition(glm::vec3 impulse, glm::vec3 worldPoint) {
    if (!(rec_.p && rec_.p->native)) {
        addImpulse(impulse);
        return;
    }
    if (rec_.p->kinematic) return;
    btRigidBody& n = *rec_.p->native;
    n.applyImpulse(bt(impulse), bt(worldPoint) - n.getCenterOfMassPosition());
}

void RigidBody::addForce(glm::vec3 force) {
    if (rec_.p && rec_.p->native && !rec_.p->kinematic) rec_.p->native->applyCentralForce(bt(force));
}

}  // namespace cl
