// Copies of object trees (templates instantiated at run time): objects, components and the
// references inside the copy pointed at the copy.
#include "platform/core/Engine.h"

namespace cl {

// Copies the subtree at src depth first, each copied object being made before its children so that
// they can hang under it. References inside the copied components are not rewritten here; map
// collects old index to new id for the caller to do that once the whole tree exists.
ObjectId Engine::cloneTree(ObjectId src, ObjectId parent, CloneMap& map) {
    ObjectId id = createObject("", SceneObject(this, parent)).id();
    ObjectData& s = *objectData(src);
    ObjectData& d = *objectData(id);
    d.name = s.name;
    d.tag = s.tag;
    d.position = s.position;
    d.rotation = s.rotation;
    d.scale = s.scale;
    d.shownSelf = s.shownSelf;
    const ObjectData* p = objectData(parent);
    // Has to be settled before the children are cloned, since each reads it from its parent: a
    // shown object under a hidden parent gets false, and so does everything below it.
    d.shownInHierarchy = d.shownSelf && (p ? p->shownInHierarchy : true);
    map.objects[src.index] = id;
    std::vector<ComponentId> comps = s.components;
    for (ComponentId c : comps) {
        Component* orig = component(c);
        if (!orig) continue;
        Component* copy = addComponent(id, orig->clone());
        map.components[c.index] = copy->id();
    }
    std::vector<ObjectId> kids = objectData(src)->children;
    for (ObjectId k : kids)
        if (objectData(k)) cloneTree(k, id, map);
    return id;
}

SceneObject Engine::instantiate(SceneObject original, SceneObject parent) {
    ObjectData* s = objectData(original.id());
    if (!s || original.engine() != this)
        throw MissingReferenceError("instantiate of a missing or destroyed object");
    bool atRoot = !parent.alive();
    // A root copy needs the world pose: from an original at local x 1 under an unrotated, unscaled
    // parent at x 10, it lands at 11, not 1. Scale stays the local one.
    glm::vec3 worldPos = atRoot ? original.position() : glm::vec3(0.0f);
    glm::quat worldRot = atRoot ? original.rotation() : glm::quat(1, 0, 0, 0);
    CloneMap map;
    map.engine = this;
    beginBatch();
    ObjectId id = cloneTree(original.id(), parent.alive() ? parent.id() : ObjectId{}, map);
    // A throw is logged and skips only the rest of that component's remapping, so the loop goes on
    // and endBatch is still reached.
    for (auto& [oldIndex, newId] : map.components)
        if (Component* c = component(newId)) {
            guarded("remapReferences", [&] {
                if (cloneRemapper_) cloneRemapper_(*c, map);
                c->remapReferences(map);
            });
        }
    SceneObject copy(this, id);
    if (atRoot) copy.setPose(worldPos, worldRot);
    // Comes after remapping and posing, because ending the outermost batch runs the copies' first
    // start steps.
    endBatch();
    return copy;
}

SceneObject Engine::instantiate(SceneObject original, glm::vec3 position, glm::quat rotation,
                                SceneObject parent) {
    SceneObject copy = instantiate(original, parent);
    copy.setPose(position, rotation);
    return copy;
}

}  // namespace cl
