// Collider shapes as Bullet shapes, in the collider's own scale.
#include "platform/physics/PhysicsImpl.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/core/Log.h"

namespace cl {

// Twelve triangles: rays and wheels meet a large slab exactly, where the convex cast
// against a box of hundreds of metres is centimetres off.
void PhysicsWorld::Impl::boxMesh(glm::vec3 half, BuiltShape& out) {
    // The bits of `i` choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is binary
    // 101, so it lies at +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z});
    }
    // Each run of six indices is one face, in the order -z, +z, -y, +y, -x, +x. Every triangle is
    // wound so that its normal points out of the box.
    out.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    // Bullet keeps pointers into `vertices` and `indices` and copies neither, so both must be
    // filled before this line and keep their buffers for as long as the shape lives. Strides are
    // in bytes.
    out.mesh = std::make_unique<btTriangleIndexVertexArray>(12, out.indices.data(), 3 * sizeof(int), 8,
                                                            out.vertices.data(), 3 * sizeof(btScalar));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
}

// Returns false when the collider can't be built and has to be left out. The scale is baked into
// the shape, so a later change of scale needs a new one; `syncIn` does this for the slots in the
// world.
bool PhysicsWorld::Impl::buildShape(Collider& c, const glm::vec3& scale, BuiltShape& out, bool staticSolid) {
    // Sizes use the absolute scale, since a mirrored box, sphere or capsule is the same shape.
    // Only the mesh case goes back to the signed `scale`.
    glm::vec3 s = glm::abs(scale);
    float maxS = std::max({s.x, s.y, s.z});
    switch (c.shape()) {
        case ColliderShape::Box: {
            auto& box = static_cast<BoxCollider&>(c);
            // Bullet takes half extents: size 2 at scale 3 gives 3. A box with no thickness on an
            // axis still gets a half extent of 0.005 there.
            glm::vec3 half = glm::max(glm::abs(box.size) * s * 0.5f, glm::vec3(0.005f));
            // Bullet's triangle mesh shape is meant for objects that do not move, so any other box
            // stays convex.
            if (staticSolid) boxMesh(half, out);
            else out.shape = std::make_unique<btBoxShape>(bt(half));
            return true;
        }
        case ColliderShape::Sphere: {
            auto& sp = static_cast<SphereCollider&>(c);
            // A sphere can't be stretched, so the largest scale wins: radius 0.5 at scale (1, 3,
            // 2) becomes 1.5.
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
            // The radius follows the larger scale of the two axes across the capsule, while the
            // height follows the scale along it.
            float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(0.005f, std::abs(cap.radius) * across);
            // Bullet measures the height between the centres of the two caps, while the collider's
            // height is tip to tip. Height 2 with radius 0.5 gives 1, and a height below the
            // diameter gives 0, which is a sphere.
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
            // Vertices set on the collider come first; the mesh source is asked only when there
            // are none. The lists are copies, so filling them leaves the component unchanged.
            if (verts.empty() && !m.mesh.empty()) {
                if (!meshSource || !meshSource(m.mesh.name, verts, tris)) {
                    log::warn(str("MeshCollider on '", c.object().name(), "': mesh '", m.mesh.name,
                                  "' is not available; collider left out"));
                    return false;
                }
            }
            // Indices beyond the last full triangle are dropped: 7 indices make 2 triangles. The
            // rest are checked here because Bullet reads vertices through them without a bounds
            // check.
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
                // The signed scale is used so that a mirrored object gets a mirrored collider.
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
            // A grid needs two samples each way to have a single cell, and exactly one height for
            // each sample.
            if (t.samplesX < 2 || t.samplesZ < 2 ||
                t.heights.size() != static_cast<std::size_t>(t.samplesX) * static_cast<std::size_t>(t.samplesZ)) {
                log::warn(str("TerrainCollider on '", c.object().name(), "': ", t.heights.size(),
                              " heights for a grid of ", t.samplesX, " x ", t.samplesZ, "; collider left out"));
                return false;
            }
            out.heights.resize(t.heights.size());
            // The vertical scale goes into the heights themselves, which is why the local scaling
            // below has 1 for y. Bullet reads this buffer in place, so it must not be resized once
            // the shape exists.
            for (std::size_t i = 0; i < t.heights.size(); ++i) out.heights[i] = t.heights[i] * s.y;
            auto [lo, hi] = std::minmax_element(out.heights.begin(), out.heights.end());
            // Flat ground would give a height range of zero, so the top is kept at least 0.001
            // above the bottom.
            float minH = *lo, maxH = std::max(*hi, *lo + 0.001f);
            auto shape = std::make_unique<btHeightfieldTerrainShape>(t.samplesX, t.samplesZ, out.heights.data(),
                                                                     minH, maxH, 1, false);
            // `cellSize` has two components, and its y is the spacing along z. With 5 samples, a
            // cell of 2 and scale 1 the grid spans 8, so its centre is moved by 4.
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
void PhysicsWorld::Impl::colliderPose(Collider& c, glm::vec3& pos, glm::quat& rot, glm::mat4& m) {
    // The centre goes through the whole matrix and so picks up scale and rotation, while `rot`
    // carries rotation alone. The matrix is handed back so that the caller can remember which one
    // the pose came from.
    SceneObject o = c.object();
    m = o.localToWorld();
    pos = glm::vec3(m * glm::vec4(c.center, 1.0f));
    rot = o.rotation();
}

}  // namespace cl
