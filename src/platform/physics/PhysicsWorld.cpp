/*
 * Connects components to the physics world: showing a body or collider gives it a record, and
 * hiding it takes the record away. Adding and removing mark the structure as dirty, and the Bullet
 * objects follow at a later flush, so a component can have a record and no native body for a
 * while. Velocities and impulses set during that time are held on the component. Components point
 * at records that the world owns, so those pointers are cleared before a record is freed. A fixed
 * step hook on the engine drives the stepping.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsImpl.h"

namespace cl {

// --- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) { impl_->step(dt); }

glm::vec3 PhysicsWorld::gravity() const { return gl(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(glm::vec3 g) {
    impl_->world.setGravity(bt(g));
    // Bullet stores gravity on each body as well as on the world, so existing bodies that use
    // gravity are given the new value directly.
    for (auto& b : impl_->bodies)
        if (b->native && b->useGravity) b->native->setGravity(bt(g));
}

void PhysicsWorld::setMeshSource(MeshSource source) { impl_->meshSource = std::move(source); }

// Counts what is in the Bullet world, not what is registered. A body with two triggers beside one
// static trigger gives 1 body and 3 triggers.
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

// A second call for the same body does nothing. The record is held by pointer, so its address
// stays valid for `rec_` while the list grows. Bodies and colliders draw serials from one counter,
// so no two of them share a number.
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

// The order matters: the component lets go of the record first, then the native side is removed,
// and the record is freed last because the steps between still read it.
void PhysicsWorld::remove(RigidBody& body) {
    BodyRec* rec = body.rec_.p;
    if (!rec) return;
    body.rec_.p = nullptr;
    impl_->removeBody(*rec, true);
    // Its attachments wait for the body to come back.
    for (BodyAttachment* a : rec->attachments) impl_->pendingAttachments.emplace_back(rec->comp, a);
    // Colliders that belonged to this body would keep a dangling owner. Clearing `resolved` as
    // well marks their owner as still to be found.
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

// Hiding a collider that was never added does nothing. As in the body's case, the slot is freed
// only after its last use.
void PhysicsWorld::remove(Collider& collider) {
    ColliderSlot* slot = collider.slot_.p;
    if (!slot) return;
    collider.slot_.p = nullptr;
    impl_->removeStatic(*slot, true);
    // A collider owned by a body is part of that body's contacts, so the body's serial is made
    // quiet too and the change does not show up as exits.
    if (slot->owner) impl_->quiet(slot->owner->serial);
    std::erase_if(impl_->slots, [&](const std::unique_ptr<ColliderSlot>& s) { return s.get() == slot; });
    impl_->structureDirty = true;
}

void PhysicsWorld::bodyKinematicChanged(RigidBody& body) {
    if (BodyRec* rec = body.rec_.p) impl_->setKinematic(*rec, body.isKinematic);
}

// Null until the body has entered the Bullet world. The record owns the pointer, so it must not be
// kept past the body's removal.
btRigidBody* PhysicsWorld::nativeBody(const RigidBody& body) const {
    return body.rec_.p && body.rec_.p->inWorld ? body.rec_.p->native.get() : nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorld::nativeWorld() { return impl_->world; }

// The attachment waits under the body's component id, not its record, so it can be added before
// the body is. The world keeps the raw pointer: call `removeAttachment` before the attachment is
// destroyed.
void PhysicsWorld::addAttachment(RigidBody& body, BodyAttachment* attachment) {
    impl_->pendingAttachments.emplace_back(body.id(), attachment);
    // With structure changes outstanding the native body may not exist yet, so the attachment is
    // left for the flush.
    if (!impl_->structureDirty) impl_->flushAttachments();
}

// An attachment may be waiting or already on a body, so both places are searched. `detach` is
// called only where the body's attachments were really attached.
void PhysicsWorld::removeAttachment(BodyAttachment* attachment) {
    std::erase_if(impl_->pendingAttachments, [&](auto& p) { return p.second == attachment; });
    for (auto& b : impl_->bodies) {
        auto it = std::find(b->attachments.begin(), b->attachments.end(), attachment);
        if (it == b->attachments.end()) continue;
        if (b->attached) impl_->engine.guarded("physics detach", [&] { attachment->detach(impl_->world); });
        b->attachments.erase(it);
    }
}

// Can be called repeatedly: a later call returns the same world and adds no second hook, which
// would step it twice.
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
// Gives null for a dead component or an engine without physics. The warning flag is static, so it
// is logged once per process and not for each component.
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

// The search starts at the collider's own object and goes up, so the nearest enabled body wins.
// The result is an empty object if there is none.
SceneObject Collider::attachedBody() const {
    for (SceneObject o = object(); o.alive(); o = o.parent())
        if (auto* rb = o.getComponent<RigidBody>(); rb && rb->enabled()) return o;
    return {};
}

// Blends the four samples around the point. The object's position and scale are used but not its
// rotation, and a malformed grid returns plain 0 without the object's height.
float TerrainCollider::heightAt(float worldX, float worldZ) const {
    if (samplesX < 2 || samplesZ < 2 || heights.size() != std::size_t(samplesX) * std::size_t(samplesZ)) return 0.0f;
    glm::vec3 origin = object().position();
    glm::vec3 scale = lossyScale(object().localToWorld());
    // Turns the world position into grid units; points outside the terrain take the height at its
    // edge.
    float fx = std::clamp((worldX - origin.x) / (cellSize.x * scale.x), 0.0f, float(samplesX - 1));
    float fz = std::clamp((worldZ - origin.z) / (cellSize.y * scale.z), 0.0f, float(samplesZ - 1));
    // The cell index stops one short of the last sample so that `x0 + 1` exists. With 5 samples,
    // fx = 4 gives x0 = 3 and tx = 1, which is exactly the last sample.
    int x0 = std::min(int(fx), samplesX - 2), z0 = std::min(int(fz), samplesZ - 2);
    float tx = fx - x0, tz = fz - z0;
    auto h = [&](int x, int z) { return heights[std::size_t(z) * std::size_t(samplesX) + std::size_t(x)]; };
    // First along x, then along z. Rows (0, 2) and (4, 6) with tx 0.5 and tz 0.25 give a = 1 and b
    // = 5, so the height is 2 before scale and origin.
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

// Without a record only the field is set.
void RigidBody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (!rec_.p || !alive()) return;
    if (PhysicsWorld* w = findPhysics(engine())) w->bodyKinematicChanged(*this);
}

// Until the native body exists, this answers with the velocity waiting to be applied, or zero.
// Impulses that are waiting are not included.
glm::vec3 RigidBody::velocity() const {
    if (rec_.p && rec_.p->native) return gl(rec_.p->native->getLinearVelocity());
    return hasPendingVelocity_ ? pendingVelocity_ : glm::vec3(0.0f);
}

// A kinematic body gets its motion from its pose, so the value is dropped for one that is already
// built.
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
    // Waiting impulses add up, whereas a waiting velocity replaces the one before it.
    if (!isKinematic) pendingImpulse_ += impulse;
}

// Before the native body exists there is no centre of mass to measure from, so the impulse is
// stored as a central one and the point is not used.
void RigidBody::addImpulseAtPosition(glm::vec3 impulse, glm::vec3 worldPoint) {
    if (!(rec_.p && rec_.p->native)) {
        addImpulse(impulse);
        return;
    }
    if (rec_.p->kinematic) return;
    btRigidBody& n = *rec_.p->native;
    // Bullet wants the point relative to the centre of mass in world axes: a point 2 units above
    // it becomes (0, 2, 0).
    n.applyImpulse(bt(impulse), bt(worldPoint) - n.getCenterOfMassPosition());
}

// Unlike an impulse, a force is not stored for a body that isn't built yet, since Bullet applies
// it over a single step and then clears it.
void RigidBody::addForce(glm::vec3 force) {
    if (rec_.p && rec_.p->native && !rec_.p->kinematic) rec_.p->native->applyCentralForce(bt(force));
}

}  // namespace cl
