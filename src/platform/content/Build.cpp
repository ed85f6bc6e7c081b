// Building a prepared blueprint into the engine, on the main thread.
#include "platform/content/Prepare.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

// --- building --------------------------------------------------------------------------------------

namespace {

// Runs once all nodes exist, so a reference may point to an object built after its owner. A path
// that finds nothing, or an object without the wanted component, is logged and skipped, and the
// rest still resolve.
void resolveAtBuild(Engine& engine, SceneBlueprint& bp) {
    for (BlueprintRef& r : bp.refs) {
        SceneObject target;
        if (r.atBuild) {
            SceneObject scope = r.scope >= 0 ? bp.built[static_cast<std::size_t>(r.scope)] : SceneObject{};
            bool absolute = !r.path.empty() && r.path.front() == '/';
            // A leading '/' searches the whole engine, as does a reference without a living scope;
            // otherwise the path is relative to the scope.
            target = absolute || !scope.alive() ? engine.find(r.path) : scope.find(r.path);
            if (!target.alive()) {
                log::error(str(r.where, ": no object at '", r.path, "'"));
                continue;
            }
            if (r.accepts) {
                Component* found = nullptr;
                // The first component accepted wins, in the order the object holds them.
                for (Component* c : target.components())
                    if (r.accepts(c)) {
                        found = c;
                        break;
                    }
                if (!found) {
                    log::error(str(r.where, ": '", r.path, "' has no ", r.typeName, " component"));
                    continue;
                }
                r.doneComponent(found);
            } else {
                r.doneObject(target);
            }
            continue;
        }
        if (r.accepts) {
            if (r.component && r.component->alive()) r.doneComponent(r.component);
        } else if (r.node >= 0) {
            r.doneObject(bp.built[static_cast<std::size_t>(r.node)]);
        }
    }
}

}  // namespace

// Builds at most maxObjects nodes a call and returns false until done, so the caller can spread
// the work: 250 nodes at 100 a call give false, false, true. The engine batch stays open between
// calls, and parent counts only in the first. Names, tags and components are moved out, so a
// blueprint builds once.
bool buildBlueprint(Engine& engine, SceneBlueprint& bp, SceneObject parent, std::size_t maxObjects) {
    if (bp.finished) return true;
    if (!bp.batchOpen) {
        engine.beginBatch();
        bp.batchOpen = true;
        bp.built.assign(bp.nodes.size(), SceneObject{});
        bp.parent = parent;
    }
    try {
        // A maxObjects of 0 still builds one, or the work would never end.
        std::size_t end = std::min(bp.nodes.size(), bp.next + std::max<std::size_t>(maxObjects, 1));
        for (std::size_t i = bp.next; i < end; ++i) {
            BlueprintNode& n = bp.nodes[i];
            // Parents must come before their children in nodes, as built holds only empty objects
            // past i.
            SceneObject up = n.parent >= 0 ? bp.built[static_cast<std::size_t>(n.parent)] : bp.parent;
            SceneObject o = engine.createObject(std::move(n.name), up);
            if (n.tag != "Untagged") o.setTag(std::move(n.tag));
            o.setLocalPosition(n.position);
            o.setLocalRotation(n.rotation);
            o.setLocalScale(n.scale);
            // Replaces the position and rotation just set on the first node; its scale stays.
            if (i == 0 && bp.rootPose) o.setPose(bp.rootPose->first, bp.rootPose->second);
            if (!n.shown) o.setShown(false);
            for (auto& c : n.components) o.addComponent(std::move(c));
            n.components.clear();
            bp.built[i] = o;
        }
        bp.next = end;
        if (bp.next < bp.nodes.size()) return false;
        resolveAtBuild(engine, bp);
    } catch (...) {
        // Closes the batch before passing the exception on, so begin and end stay paired.
        bp.finished = true;
        bp.batchOpen = false;
        engine.endBatch();
        throw;
    }
    bp.finished = true;
    bp.batchOpen = false;
    engine.endBatch();
    return true;
}

}  // namespace cl
