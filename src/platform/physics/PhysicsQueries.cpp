// Ray and line casts for the game, and the wheels' rays for the vehicle.
#include "platform/physics/PhysicsImpl.h"

namespace cl {

namespace {

// What a query touched: the collider `cid` of the proxy `t`, at that point.
RaycastHit hitOn(Engine& engine, const ProxyTag& t, ComponentId cid, const btVector3& point, const btVector3& normal,
                 float distance) {
    // The hit takes its object from the collider when `cid` still names one, and from the proxy
    // when it does not. `body` is filled in only for a proxy that belongs to a body, and it names
    // the body's object, which may be a different one from the collider's.
    RaycastHit hit;
    hit.point = gl(point);
    hit.normal = gl(normal.normalized());
    hit.distance = distance;
    Collider* col = dynamic_cast<Collider*>(engine.component(cid));
    hit.collider = col;
    hit.object = col ? col->object() : SceneObject(&engine, t.object);
    if (t.body) hit.body = SceneObject(&engine, t.body->object);
    return hit;
}

}  // namespace

// `length` must be the distance between `from` and `to`, because the hit distance is worked out
// from it and not measured again.
std::optional<RaycastHit> PhysicsWorld::Impl::ray(const btVector3& from, const btVector3& to, float length, const QueryFilter& f) {
    // Bullet picks ray candidates by their bounding boxes, so structure changes and boxes left
    // stale by the last step have to be settled before the cast.
    refreshForQueries();
    RayCallback cb(from, to);
    // The ignored body is matched by the serial of its record. A body that has no record yet sets
    // no key, and the cast runs as if none were ignored.
    if (f.ignoreBody.alive())
        if (auto* rb = f.ignoreBody.getComponent<RigidBody>(); rb && rb->rec_.p) cb.ignoreKey = rb->rec_.p->serial;
    cb.hitTriggers = f.hitTriggers;
    world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    ProxyTag* t = tagOf(cb.m_collisionObject);
    if (!t) return std::nullopt;
    ComponentId cid = t->collider;
    // A body's solid is one Bullet object that can hold several colliders, so the child index
    // tells which one was hit. An index outside the list keeps the proxy's own collider.
    if (t->kind == Kind::BodySolid && t->childColliders && cb.childIndex >= 0 &&
        cb.childIndex < static_cast<int>(t->childColliders->size()))
        cid = (*t->childColliders)[static_cast<std::size_t>(cb.childIndex)];
    // Bullet gives the hit as a fraction of the segment: 0.25 on a ray of length 40 is a distance
    // of 10.
    return hitOn(engine, *t, cid, cb.m_hitPointWorld, cb.m_hitNormalWorld, float(cb.m_closestHitFraction) * length);
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                const QueryFilter& filter) {
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN is turned away too; `len <= 0` would let it
    // through.
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
    // The direction need not be of unit length: (0, 0, 2) with a maxDistance of 10 ends 10 units
    // along z, not 20.
    glm::vec3 to = origin + direction / len * maxDistance;
    return impl_->ray(bt(origin), bt(to), maxDistance, filter);
}

std::optional<RaycastHit> PhysicsWorld::linecast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter) {
    float len = glm::length(to - from);
    if (!(len > 0.0f)) return std::nullopt;
    return impl_->ray(bt(from), bt(to), len, filter);
}

namespace {

// Filters the candidates of a sweep before their shapes are tested. It replaces Bullet's own group
// and mask test, so only the tag decides, and an object without a tag is passed over.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    std::uint64_t ignoreKey = 0;
    bool hitTriggers = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ProxyTag* t = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!t) return false;
        // A key of zero means that nothing is ignored.
        if (ignoreKey && t->key == ignoreKey) return false;
        return hitTriggers || !t->trigger();
    }
};

}  // namespace

// The returned distance is how far the centre of the sphere travels before contact. A sphere of
// radius 1 sent at a wall 10 units away reports about 9.
std::optional<RaycastHit> PhysicsWorld::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                   float maxDistance, const QueryFilter& filter) {
    float len = glm::length(direction);
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance) || !(radius > 0.0f) ||
        !std::isfinite(radius))
        return std::nullopt;
    Impl& in = *impl_;
    in.refreshForQueries();
    btVector3 from = bt(origin), to = bt(origin + direction / len * maxDistance);
    SweepCallback cb(from, to);
    if (filter.ignoreBody.alive())
        if (auto* rb = filter.ignoreBody.getComponent<RigidBody>(); rb && rb->rec_.p) cb.ignoreKey = rb->rec_.p->serial;
    cb.hitTriggers = filter.hitTriggers;
    btSphereShape ball(radius);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    in.world.convexSweepTest(&ball, a, b, cb);
    if (!cb.hasHit()) return std::nullopt;
    ProxyTag* t = tagOf(cb.m_hitCollisionObject);
    if (!t) return std::nullopt;
    return hitOn(in.engine, *t, t->collider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 float(cb.m_closestHitFraction) * maxDistance);
}

// Casts against the world as it stands, without the refresh that the other casts make. On a null
// return `point`, `normal` and `fraction` are left as they were.
const btRigidBody* PhysicsWorld::wheelRay(glm::vec3 from, glm::vec3 to, const RigidBody* ignore, glm::vec3& point,
                                          glm::vec3& normal, float& fraction) {
    RayCallback cb(bt(from), bt(to));
    if (ignore && ignore->rec_.p) cb.ignoreKey = ignore->rec_.p->serial;
    impl_->world.rayTest(bt(from), bt(to), cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    // `upcast` gives null for a collision object that is not a rigid body, and a body without
    // contact response cannot hold up a wheel.
    if (!body || !body->hasContactResponse()) return nullptr;
    point = gl(cb.m_hitPointWorld);
    normal = gl(cb.m_hitNormalWorld.normalized());
    // This is a share of the ray from 0 to 1, so the caller multiplies by the ray's length to get
    // a distance.
    fraction = float(cb.m_closestHitFraction);
    return body;
}

}  // namespace cl
