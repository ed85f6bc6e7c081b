// Bodies and colliders coming and going: what each collider belongs to, static scenery, bodies
// rebuilt from their colliders, attachments, and the kinematic switch.
#include "platform/physics/PhysicsImpl.h"

#include "platform/core/Log.h"

namespace cl {

// Turns collider slots and body records into Bullet objects and takes them out again. flush drives
// it once the structure is marked dirty: ownerOf gives each slot its body, buildStatic makes
// scenery of those without one, rebuildBody renews each body whose collider serials changed, and
// flushAttachments comes last because attachments need a native body. Bullet holds raw pointers to
// the shapes and tags kept in the records, so a native object must leave the world and be
// destroyed before them. Mass, kinematic and gravity changes go through setKinematic and
// pollFields, which alter the native body in place.
PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // This callback replaces Bullet's own group and mask test, so the filter has to make that test
    // itself as well as reject pairs with the same key.
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Bullet then refreshes the boxes of active objects only. Sleeping scenery costs nothing per
    // step, but a static object that is moved needs its box updated explicitly.
    world.setForceUpdateAllAabbs(false);
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
}

PhysicsWorld::Impl::~Impl() {
    // The world must let go of every object while the records still own it. Nothing is marked
    // quiet, since no step follows.
    for (auto& b : bodies) removeBody(*b, false);
    for (auto& s : slots) removeStatic(*s, false);
}

RigidBody* PhysicsWorld::Impl::bodyComponent(BodyRec& b) { return dynamic_cast<RigidBody*>(engine.component(b.comp)); }

Collider* PhysicsWorld::Impl::colliderComponent(ColliderSlot& s) { return dynamic_cast<Collider*>(engine.component(s.comp)); }

// Searches the object itself first and then each parent, so the nearest body wins. A RigidBody
// that has no record yet is passed over and the search goes on upwards; null means the collider is
// static.
BodyRec* PhysicsWorld::Impl::ownerOf(Collider& c) {
    for (SceneObject o = c.object(); o.alive(); o = o.parent()) {
        for (Component* comp : o.components()) {
            auto* rb = dynamic_cast<RigidBody*>(comp);
            if (rb && rb->rec_.p) return rb->rec_.p;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::quiet(std::uint64_t key) { quietKeys.push_back(key); }

void PhysicsWorld::Impl::flush() {
    // Pending attachments are handled at the end of this method too, so whoever queues one must
    // also set structureDirty or it stays in the queue.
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
        // Three outcomes: a box under a body gets that owner; a box without one becomes static; a
        // mesh or terrain under a body gets neither, so it is removed here and not built again.
        BodyRec* want = movable ? owner : nullptr;
        bool wantStatic = owner == nullptr;
        // An unchanged slot keeps its native object. Only a cleared resolved flag or a different
        // outcome leads to a new build.
        if (s->resolved && s->owner == want && s->isStatic == wantStatic) continue;
        removeStatic(*s, true);
        s->owner = want;
        s->isStatic = wantStatic;
        s->resolved = true;
        if (wantStatic) buildStatic(*s, *c);
    }
    for (auto& b : bodies) {
        // The serials are gathered in slot order, so an unchanged set of colliders gives an equal
        // list. If a body had colliders 3 and 5 and 5 goes away, {3} differs from {3, 5} and the
        // body is rebuilt.
        std::vector<std::uint64_t> sig;
        for (auto& s : slots)
            if (s->owner == b.get()) sig.push_back(s->serial);
        if (!b->native || sig != b->signature) rebuildBody(*b, std::move(sig));
    }
    flushAttachments();
}

void PhysicsWorld::Impl::buildStatic(ColliderSlot& s, Collider& c) {
    glm::vec3 pos;
    glm::quat rot;
    glm::mat4 m;
    colliderPose(c, pos, rot, m);
    s.built = BuiltShape{};
    // When no shape can be made the slot has no native object, yet flush marked it resolved, so it
    // is not tried again until that mark is cleared or its owner changes.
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
        // Asleep, as Bullet itself leaves static rigid bodies when they are added: its box is not
        // refreshed every step, while an active body can still touch it.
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
    // With no seen poses the matrix counts as unknown and has to be worked out afresh.
    s.seen.clear();
    s.inWorld = true;
    aabbStale = true;
}

void PhysicsWorld::Impl::removeStatic(ColliderSlot& s, bool quietly) {
    if (s.native) {
        if (s.inWorld) {
            // Solids were added as rigid bodies and triggers as plain collision objects; upcast
            // returns null for the latter.
            if (auto* rb = btRigidBody::upcast(s.native.get())) world.removeRigidBody(rb);
            else world.removeCollisionObject(s.native.get());
        }
        // The native object goes before the shape it points to, which is released below. The key
        // is marked quiet only if there was something to remove.
        s.native.reset();
        if (quietly) quiet(s.serial);
    }
    s.built = BuiltShape{};
    s.inWorld = false;
}

void PhysicsWorld::Impl::detachAll(BodyRec& b) {
    if (!b.attached) return;
    // The flag is cleared first, so a nested call does nothing. The list itself stays, which lets
    // attachAll bring the same attachments back after a rebuild.
    b.attached = false;
    for (BodyAttachment* a : b.attachments) engine.guarded("physics detach", [&] { a->detach(world); });
}

void PhysicsWorld::Impl::attachAll(BodyRec& b) {
    // Attachments are handed the native body itself, so it must exist and be in the world. A
    // rebuild makes a new one, hence the detach before it and the attach after it.
    if (b.attached || !b.native || !b.inWorld) return;
    b.attached = true;
    for (BodyAttachment* a : b.attachments) engine.guarded("physics attach", [&] { a->attach(*b.native, world); });
}

void PhysicsWorld::Impl::flushAttachments() {
    if (pendingAttachments.empty()) return;
    // The list is moved out first because entries still without a body are put back into the
    // member during the loop.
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
        // On an attached body attachAll would return at once, so the newcomer is attached alone.
        // Otherwise attachAll covers it along with the rest, as it is already in the list.
        if (b.attached) engine.guarded("physics attach", [&] { att->attach(*b.native, world); });
        else attachAll(b);
    }
}

void PhysicsWorld::Impl::removeBody(BodyRec& b, bool quietly) {
    // Attachments let go while the body is still in the world. The native body is only taken out
    // here, not destroyed; rebuildBody does that itself.
    detachAll(b);
    for (auto& t : b.triggers)
        if (t.native) world.removeCollisionObject(t.native.get());
    b.triggers.clear();
    if (b.native && b.inWorld) world.removeRigidBody(b.native.get());
    b.inWorld = false;
    if (quietly && b.native) quiet(b.serial);
}

void PhysicsWorld::Impl::rebuildBody(BodyRec& b, std::vector<std::uint64_t> sig) {
    RigidBody* rb = bodyComponent(b);
    // The old signature is left as it was, so the next dirty flush finds the difference again.
    if (!rb) return;
    btVector3 vel(0, 0, 0), ang(0, 0, 0);
    bool keepVelocity = b.native != nullptr;
    if (keepVelocity) {
        vel = b.native->getLinearVelocity();
        ang = b.native->getAngularVelocity();
    }
    removeBody(b, false);  // rebuilt in the same step: contacts carry on
    // The order matters: the body points to the compound, and the compound points to the
    // children's shapes.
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
    // Bullet puts a body's origin at its centre of mass, so child poses are shifted by -com. With
    // com (0, -0.5, 0), a collider at (0, 1, 0) in the body's frame lands at (0, 1.5, 0).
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
        // Triggers stay out of the compound and become objects of their own, so they can report
        // contacts without pushing. They carry the body's serial, which keeps them from pairing
        // with their own body.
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
            // This list must grow in step with the compound: child i belongs to childColliders[i],
            // and ray() relies on it to name the collider hit. A collider whose shape failed is in
            // neither.
            b.childColliders.push_back(s->comp);
            // Bullet has one friction and one restitution per body, so the first solid collider in
            // registration order decides for all.
            if (firstSolid) {
                friction = c->friction;
                restitution = c->bounciness;
                firstSolid = false;
            }
            b.children.push_back(std::move(shape));
        }
    }
    // Kept above zero because Bullet treats mass 0 as immovable. pollFields applies the same
    // floor, so a designer mass of 0 does not look like a change each time.
    b.mass = std::max(0.001f, rb->mass);
    b.kinematic = rb->isKinematic;
    b.useGravity = rb->useGravity;
    // Inertia comes from the solids, or without them from 0.4 times the mass, that of a solid
    // sphere of 1 m radius: 4 for 10 kg.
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
    // The way back from toCom: an unrotated object at (0, 2, 0) with com (0, -0.5, 0) starts its
    // Bullet body at (0, 1.5, 0).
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
    // Velocities set before the body existed override the ones carried over, and the impulse is
    // added on top. With mass 2, a pending 1 m/s and an impulse of 4 along it give 1 + 4 / 2 = 3
    // m/s.
    if (rb->hasPendingVelocity_) b.native->setLinearVelocity(bt(rb->pendingVelocity_));
    if (rb->hasPendingAngular_) b.native->setAngularVelocity(bt(rb->pendingAngular_));
    if (!b.kinematic && rb->pendingImpulse_ != glm::vec3(0.0f)) b.native->applyCentralImpulse(bt(rb->pendingImpulse_));
    rb->hasPendingVelocity_ = rb->hasPendingAngular_ = false;
    // Cleared even for a kinematic body, which drops its impulse, so nothing is applied again at
    // the next rebuild.
    rb->pendingImpulse_ = glm::vec3(0.0f);
    b.lastPos = obj.position();
    b.lastRot = obj.rotation();
    attachAll(b);
}

// Mass, flags and gravity for the body's kinematic state (not in the world while this runs).
void PhysicsWorld::Impl::applyMassState(BodyRec& b) {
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
        // Bullet stores gravity as a force, so this has to follow setMassProps: 2 kg gives 19.62
        // N.
        n.setGravity(world.getGravity());
    } else {
        // Zero gravity alone would not last: addRigidBody gives a dynamic body the world's gravity
        // unless this flag is set.
        n.setFlags(n.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        n.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::addBody(BodyRec& b) {
    world.addRigidBody(b.native.get(), kBodySolid, b.kinematic ? kMaskKinematic : kMaskBody);
    b.native->forceActivationState(DISABLE_DEACTIVATION);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
    // they must start equal or the first step sees a jump.
    b.native->setInterpolationWorldTransform(b.native->getWorldTransform());
    for (auto& t : b.triggers) {
        // Made only now that the list of triggers is complete: the user pointer refers to a tag
        // inside the vector, and a later push_back could move it.
        t.native = std::make_unique<btCollisionObject>();
        t.native->setCollisionShape(t.built.shape.get());
        t.native->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        t.native->setWorldTransform(b.native->getWorldTransform() * t.local);
        t.native->setUserPointer(&t.tag);
        world.addCollisionObject(t.native.get(), kBodyTrigger, kMaskBodyTrigger);
        // Kept active so that Bullet refreshes its box as it follows the body.
        t.native->forceActivationState(DISABLE_DEACTIVATION);
    }
    b.inWorld = true;
    aabbStale = true;
}

// Held or released: out of the world and back with the new mass and masks, in place. The
// contacts it had are found again in the coming step, so no trigger fires for the switch.
void PhysicsWorld::Impl::setKinematic(BodyRec& b, bool kinematic) {
    // Without a native body only the wish is recorded; rebuildBody reads the component's own field
    // when it makes one.
    if (!b.native || b.kinematic == kinematic) {
        b.kinematic = kinematic;
        return;
    }
    // Bullet takes the group and mask when a body is added, so new masks need a removal and a
    // fresh add. The trigger parts stay in the world.
    world.removeRigidBody(b.native.get());
    b.kinematic = kinematic;
    applyMassState(b);
    // A released body starts from rest, whatever speed it had while held; a throw must set its
    // velocity after the switch.
    b.native->setLinearVelocity(btVector3(0, 0, 0));
    b.native->setAngularVelocity(btVector3(0, 0, 0));
    b.native->clearForces();
    world.addRigidBody(b.native.get(), kBodySolid, kinematic ? kMaskKinematic : kMaskBody);
    b.native->forceActivationState(DISABLE_DEACTIVATION);
    b.native->setInterpolationWorldTransform(b.native->getWorldTransform());
    aabbStale = true;
}

// Designer fields the game may write directly between steps.
void PhysicsWorld::Impl::pollFields(BodyRec& b, RigidBody& rb) {
    // The switch comes first so that the mass branch below sees the new state. The caller must
    // make sure the native body exists, as mass and gravity are written straight to it.
    if (rb.isKinematic != b.kinematic) setKinematic(b, rb.isKinematic);
    float m = std::max(0.001f, rb.mass);
    if (m != b.mass || rb.useGravity != b.useGravity) {
        if (m != b.mass) {
            // Inertia grows in proportion to mass for the same shape, so it need not be worked out
            // again: going from 2 to 3 kg turns 4 into 6.
            b.inertia *= m / b.mass;
            b.mass = m;
        }
        b.useGravity = rb.useGravity;
        // A non-zero mass would make a held body dynamic. The new values wait in the record until
        // applyMassState uses them on release.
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

}  // namespace cl
