// Ray and line casts for the game, and the wheels' rays for the vehicle.
#include "platform/physics/PhysicsImpl.h"

namespace cl {

namespace {

// What a query touched: the collider `cid` of the proxy `t`, at that point.
RaycastHit hitOn(Engine& engine, const ProxyTag& t, ComponentId cid, const btVector3& point, const btVector3& normal,
                 float distance) {
    RaycastHit hit;
    hit.point = gl(point);
    hit.normal = gl(normal.normalized());
    hit.distance = distance;
    Collider* col = dynamic_cast<Collider*>(engine.component(cid));
    hit.collider = col;
    // If the id yields no collider, the hit names the tag's object: the body's for a body, the
    // collider's own for scenery.
    hit.object = col ? col->object() : SceneObject(&engine, t.object);
    // Static scenery has no body in its tag, so hit.body stays at its default.
    if (t.body) hit.body = SceneObject(&engine, t.body->object);
    return hit;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Impl::ray(const btVector3& from, const btVector3& to, float length, const QueryFilter& f) {
    refreshForQueries();
    RayCallback cb(from, to);
    // Serials start at 1, so a key of 0 ignores nothing. The body's triggers share its serial and
    // are ignored with it.
    if (f.ignoreBody.alive())
        if (auto* rb = f.ignoreBody.getComponent<RigidBody>(); rb && rb->rec_.p) cb.ignoreKey = rb->rec_.p->serial;
    cb.hitTriggers = f.hitTriggers;
    world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    ProxyTag* t = tagOf(cb.m_collisionObject);
    if (!t) return std::nullopt;
    ComponentId cid = t->collider;
    // For a body, Bullet reports the compound's child: index 1 is the second solid collider. On a
    // static mesh the same number is a triangle, so the kind is checked before it is used as a
    // list index.
    if (t->kind == Kind::BodySolid && t->childColliders && cb.childIndex >= 0 &&
        cb.childIndex < static_cast<int>(t->childColliders->size()))
        cid = (*t->childColliders)[static_cast<std::size_t>(cb.childIndex)];
    // The fraction runs along the whole ray: 0.25 of an 8 m ray is 2 m.
    return hitOn(engine, *t, cid, cb.m_hitPointWorld, cb.m_hitNormalWorld, float(cb.m_closestHitFraction) * length);
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                const QueryFilter& filter) {
    float len = glm::length(direction);
    // Written as negations so that NaN is refused along with zero and negative values. An infinite
    // distance has no end point to cast to.
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
    // The direction may have any length: (0, -2, 0) with a maximum of 5 ends 5 m below the origin.
    glm::vec3 to = origin + direction / len * maxDistance;
    return impl_->ray(bt(origin), bt(to), maxDistance, filter);
}

namespace {

// Gathers every proxy whose box overlaps the one asked about, with no filtering; nearestRayHit
// drops the unwanted ones afterwards.
struct CollectProxies : btBroadphaseAabbCallback {
    std::vector<const btBroadphaseProxy*>& out;
    explicit CollectProxies(std::vector<const btBroadphaseProxy*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* p) override {
        out.push_back(p);
        return true;
    }
};

}  // namespace

// One look into the broadphase for all the rays (the box around them), then each ray tests the
// proxies it passes through as Bullet's own ray test would, nearest box first, and stops at a box
// that starts beyond its nearest hit so far: nothing in there can be nearer.
std::optional<float> PhysicsWorld::nearestRayHit(std::span<const glm::vec3> origins, glm::vec3 direction,
                                                 float maxDistance, const QueryFilter& filter) {
    float len = glm::length(direction);
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance) || origins.empty()) return std::nullopt;
    Impl& in = *impl_;
    in.refreshForQueries();
    std::uint64_t ignoreKey = 0;
    if (filter.ignoreBody.alive())
        if (auto* rb = filter.ignoreBody.getComponent<RigidBody>(); rb && rb->rec_.p) ignoreKey = rb->rec_.p->serial;
    auto rayCallback = [&](const btVector3& from, const btVector3& to) {
        RayCallback cb(from, to);
        cb.ignoreKey = ignoreKey;
        cb.hitTriggers = filter.hitTriggers;
        return cb;
    };

    // Starts inside out, so the first point sets both corners. With no origins it would stay that
    // way, which the check above rules out.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (glm::vec3 origin : origins) {
        btVector3 from = bt(origin), to = bt(origin + direction / len * maxDistance);
        lo.setMin(from);
        lo.setMin(to);
        hi.setMax(from);
        hi.setMax(to);
    }
    // A centimetre on each side keeps a box that the rays merely graze from being lost to
    // rounding.
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    std::vector<const btBroadphaseProxy*>& candidates = in.rayCandidates;
    // The list lives in Impl and still holds the last query's proxies. It is filled once per call,
    // while the order list is cleared for each ray.
    candidates.clear();
    CollectProxies collect(candidates);
    in.broadphase.aabbTest(lo - pad, hi + pad, collect);
    {
        // Used only for its needsCollision, so its end points do not matter. The filter has to run
        // here because rayTestSingle does not ask it.
        RayCallback probe = rayCallback(lo, hi);
        std::erase_if(candidates,
                      [&](const btBroadphaseProxy* p) { return !probe.needsCollision(const_cast<btBroadphaseProxy*>(p)); });
    }

    std::optional<float> nearest;
    auto& order = in.rayOrder;
    for (glm::vec3 origin : origins) {
        btVector3 from = bt(origin), to = bt(origin + direction / len * maxDistance);
        // The broadphase's test of a ray against a proxy's box.
        btVector3 dir = to - from;
        dir.normalize();
        // A ray parallel to an axis has a zero component; the large number stands for its infinite
        // inverse and avoids dividing by zero.
        btVector3 inv(dir[0] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[0],
                      dir[1] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[1],
                      dir[2] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[2]);
        unsigned int signs[3] = {inv[0] < 0, inv[1] < 0, inv[2] < 0};
        // As dir has unit length, this is the ray's length in metres, and the entry distances
        // below are in metres too.
        const btScalar lambdaMax = dir.dot(to - from);
        order.clear();
        for (const btBroadphaseProxy* p : candidates) {
            // The cast holds because the world's broadphase is a btDbvtBroadphase, whose proxies
            // are all of this type.
            const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(p)->leaf;
            btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
            // btRayAabb2 overwrites this with the distance at which the ray enters the box; it is
            // negative when the ray starts inside, which sorts that box first.
            btScalar tmin = 1;
            if (btRayAabb2(from, inv, signs, bounds, tmin, 0, lambdaMax)) order.emplace_back(tmin, p);
        }
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        // One callback serves all the boxes of a ray, so each test only has to beat the closest
        // hit so far.
        RayCallback cb = rayCallback(from, to);
        btTransform fromT = btTransform::getIdentity(), toT = btTransform::getIdentity();
        fromT.setOrigin(from);
        toT.setOrigin(to);
        // With a hit at 0.3 of a 10 m ray, a box entered at 3.005 m is still tested, while one
        // entered at 3.02 m ends the loop, as do all those sorted after it.
        for (const auto& [tmin, p] : order) {
            // A hit is never short of where the ray enters the box (Bullet's ray casts stop within
            // a millimetre of the surface): a centimetre's margin.
            if (cb.hasHit() && (cb.m_closestHitFraction == btScalar(0) ||
                                tmin > cb.m_closestHitFraction * lambdaMax + btScalar(0.01)))
                break;
            auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
            btCollisionWorld::rayTestSingle(fromT, toT, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb);
        }
        if (!cb.hasHit() || !tagOf(cb.m_collisionObject)) continue;
        // All the rays have the same length, so their distances compare directly. A ray that hit
        // nothing was skipped above, and if none hit the result stays empty.
        float d = float(cb.m_closestHitFraction) * maxDistance;
        if (!nearest || d < *nearest) nearest = d;
    }
    return nearest;
}

std::optional<RaycastHit> PhysicsWorld::linecast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter) {
    float len = glm::length(to - from);
    // Coinciding points, or a NaN in either, give no hit. The reported distance is in metres from
    // the first point.
    if (!(len > 0.0f)) return std::nullopt;
    return impl_->ray(bt(from), bt(to), len, filter);
}

namespace {

// Keeps the same rules as RayCallback for what may be hit; a change to one needs the same change
// in the other, or sphere casts and rays will disagree.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    std::uint64_t ignoreKey = 0;
    bool hitTriggers = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ProxyTag* t = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!t) return false;
        if (ignoreKey && t->key == ignoreKey) return false;
        return hitTriggers || !t->trigger();
    }
};

}  // namespace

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
    // The sphere lives on the stack, which is enough because the sweep is over before this method
    // returns.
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
    // The distance is how far the sphere's centre travels, not how far away the hit point is: a
    // ball of radius 0.5 dropped from 3 m above flat ground with a maximum of 5 stops at fraction
    // 0.5, so 2.5 m.
    return hitOn(in.engine, *t, t->collider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 float(cb.m_closestHitFraction) * maxDistance);
}

const btRigidBody* PhysicsWorld::wheelRay(glm::vec3 from, glm::vec3 to, const RigidBody* ignore, glm::vec3& point,
                                          glm::vec3& normal, float& fraction) {
    // Casts against the world as it stands, without the refresh the other queries make.
    // hitTriggers stays false, so wheels pass through trigger volumes.
    RayCallback cb(bt(from), bt(to));
    if (ignore && ignore->rec_.p) cb.ignoreKey = ignore->rec_.p->serial;
    impl_->world.rayTest(bt(from), bt(to), cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    // Only the nearest hit counts: if it is no rigid body or does not push back, the wheel finds
    // no ground and nothing behind it is looked at. The three outputs are written only when a body
    // is returned.
    if (!body || !body->hasContactResponse()) return nullptr;
    point = gl(cb.m_hitPointWorld);
    normal = gl(cb.m_hitNormalWorld.normalized());
    // A share of the ray from 0 to 1, not metres; the caller has to multiply by the ray's length.
    fraction = float(cb.m_closestHitFraction);
    return body;
}

}  // namespace cl
