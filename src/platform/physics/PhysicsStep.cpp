// One physics step: poses the game wrote go in, Bullet steps, poses come out, and trigger contacts
// that began or ended are delivered.
#include "platform/physics/PhysicsImpl.h"

namespace cl {
namespace {

using SeenPoses = std::vector<ColliderSlot::SeenPose>;

// True when the object and all its parents hold exactly the local poses seen: nothing is
// compared but the stored values, so a value that is not equal to itself (NaN) reads as moved.
bool posesAsSeen(const Engine& engine, ObjectId id, const SeenPoses& seen) {
    // The index i is the depth in the parent chain, so the entry at i must describe the i-th
    // object counted from the object itself.
    std::size_t i = 0;
    for (ObjectId a = id; a.gen != 0; ++i) {
        const ObjectData* d = engine.objectData(a);
        if (!d || i >= seen.size()) return false;
        const ColliderSlot::SeenPose& p = seen[i];
        // The id is compared too, because a new parent may hold exactly the same local pose as the
        // old one.
        if (!(p.id == a) || d->position != p.position || d->rotation != p.rotation || d->scale != p.scale) return false;
        a = d->parent;
    }
    // Catches a chain that got shorter: with three entries seen and the object now detached to the
    // root, i ends at 1 and the answer is moved.
    return i == seen.size();
}

// If a parent cannot be found the list stays partial, and posesAsSeen fails for as long as that
// parent is missing.
void seePoses(const Engine& engine, ObjectId id, SeenPoses& seen) {
    seen.clear();
    for (ObjectId a = id; a.gen != 0;) {
        const ObjectData* d = engine.objectData(a);
        if (!d) return;
        seen.push_back({a, d->position, d->rotation, d->scale});
        a = d->parent;
    }
}

}  // namespace

void PhysicsWorld::Impl::syncIn() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.inWorld) continue;
        RigidBody* rb = bodyComponent(b);
        if (!rb) continue;
        pollFields(b, *rb);
        SceneObject obj(&engine, b.object);
        glm::vec3 p = obj.position();
        glm::quat q = obj.rotation();
        // Exact comparison works because syncOut stores the pose as read back from the object, so
        // physics' own writes do not look like a move by the game.
        if (p != b.lastPos || q != b.lastRot) {
            // The game moved it.
            btTransform t = bt(p, q) * btTransform(btQuaternion::getIdentity(), bt(b.com));
            // Bullet takes a kinematic object's velocity from the gap between its interpolation
            // and world transforms. A move of 0.2 keeps that gap and counts as motion; one of 5
            // closes it and counts as a teleport without speed.
            bool far = glm::length(p - b.lastPos) > 1.0f;
            b.native->setWorldTransform(t);
            if (!b.kinematic || far) b.native->setInterpolationWorldTransform(t);
            b.lastPos = p;
            b.lastRot = q;
        }
        // Done even for bodies the game left alone, since the last step moved the body but not its
        // triggers.
        for (auto& t : b.triggers) t.native->setWorldTransform(b.native->getWorldTransform() * t.local);
    }
    for (auto& sp : slots) {
        ColliderSlot& s = *sp;
        if (!s.inWorld) continue;
        SceneObject o(&engine, s.object);
        if (!o.alive()) continue;
        // Scenery mostly stands still: its matrix is multiplied out only when a pose on its way
        // to the root changed.
        if (!s.seen.empty() && posesAsSeen(engine, s.object, s.seen)) continue;
        glm::mat4 m = o.localToWorld();
        // Recorded before the matrix test, so changed local poses that multiply out to the same
        // matrix are skipped cheaply next time.
        seePoses(engine, s.object, s.seen);
        if (m == s.lastMatrix) continue;
        Collider* c = colliderComponent(s);
        if (!c) continue;
        glm::vec3 newScale = lossyScale(m), oldScale = lossyScale(s.lastMatrix);
        // A changed scale needs a new shape, while a move or turn only needs a new transform. An
        // axis going from 1 to 1.5 rebuilds; rounding noise below 1e-5 does not.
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

void PhysicsWorld::Impl::syncOut() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.kinematic) continue;
        SceneObject obj(&engine, b.object);
        if (!obj.alive()) continue;
        // Undoes the centre of mass shift made in syncIn. Unrotated, with com y at -0.5, an object
        // at height 2 has its Bullet body at 1.5, and adding 0.5 gives 2 again.
        btTransform t = b.native->getWorldTransform() * btTransform(btQuaternion::getIdentity(), bt(-b.com));
        obj.setPose(gl(t.getOrigin()), gl(t.getRotation()));
        b.lastPos = obj.position();
        b.lastRot = obj.rotation();
    }
}

void PhysicsWorld::Impl::refreshForQueries() {
    flush();
    // Only the first query after a step pays for the update. Triggers are placed before the boxes
    // are computed from their transforms.
    if (!aabbStale) return;
    for (auto& bp : bodies)
        if (bp->inWorld)
            for (auto& t : bp->triggers) t.native->setWorldTransform(bp->native->getWorldTransform() * t.local);
    world.updateAabbs();
    aabbStale = false;
}

void PhysicsWorld::Impl::collectContacts(std::vector<Contact>& out) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        ProxyTag* a = tagOf(m->getBody0());
        ProxyTag* b = tagOf(m->getBody1());
        if (!a || !b || (!a->trigger() && !b->trigger())) continue;
        bool touching = false;
        // A manifold can outlive the touch and hold points that are still apart, so one point at
        // zero or negative distance is required.
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= 0;
        if (!touching) continue;
        // A fixed order within the pair lets duplicates and the previous step's contacts match; it
        // also decides who is told first in deliver.
        if (a->key > b->key) std::swap(a, b);
        out.push_back({a->key, b->key, a->object, b->object});
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.sameKeys(y); }),
              out.end());
}

void PhysicsWorld::Impl::step(float dt) {
    // Written negated so that NaN is refused along with zero and negative lengths.
    if (!(dt > 0.0f)) return;
    flush();
    syncIn();
    // Zero substeps makes Bullet advance by the whole dt at once, with no leftover time carried
    // between calls.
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
    // Merges two sorted lists. With old pairs 1-2, 1-5 and new pairs 1-2, 2-3, the shared 1-2
    // advances both sides, 1-5 has exited and 2-3 has entered.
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
    // State is settled before any handler runs, so quiet keys added by a handler are kept for the
    // next step.
    contacts = std::move(now);
    quietKeys.clear();

    // Delivered after the step, when every pose is written: handlers may move, hide or destroy.
    for (const Contact& c : exited) deliver(c, false);
    for (const Contact& c : entered) deliver(c, true);
}

void PhysicsWorld::Impl::deliver(const Contact& c, bool enter) {
    SceneObject a(&engine, c.oa), b(&engine, c.ob);
    // An earlier handler in the same step may have destroyed either side; then neither is told.
    if (!a.alive() || !b.alive()) return;
    if (enter) {
        engine.sendTriggerEnter(a, b);
        // Checked again because the first handler may destroy itself or the other object.
        if (a.alive() && b.alive()) engine.sendTriggerEnter(b, a);
    } else {
        engine.sendTriggerExit(a, b);
        if (a.alive() && b.alive()) engine.sendTriggerExit(b, a);
    }
}

}  // namespace cl
