// Over 600 lines and kept whole: the object store, the shown/start rules, parenting, copies and
// destruction all keep the same slot-and-generation invariants, and reading them in one place is
// what keeps a reference from ever reaching a reused slot.
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/ObjectPath.h"

namespace cl {

// Ids pair a slot index with a generation, and generation 0 means none. The two placeholder
// entries keep index 0 from ever being handed out, as takeSlot() only appends or reuses freed
// slots. The seed is put together from two 32-bit draws.
Engine::Engine() : sequencer_(*this), delayed_(*this), scenes_(*this) {
    objects_.reserve(1024);
    components_.reserve(1024);
    components_.emplace_back();  // slot 0 is "no component"
    objects_.push_back(std::make_unique<ObjectData>());  // slot 0 is "no object"
    std::random_device device;
    seed_ = (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// splitmix64: every draw gives a well-mixed seed, and the state is one number to record.
std::uint32_t Engine::nextSeed() {
    std::uint64_t z = (seed_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // Returns bits 16 to 47 of the mixed 64-bit value.
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}

// Quit hooks run first, while objects and services still exist. Delayed calls are cleared after
// the objects, which also drops any that the destroy hooks scheduled.
Engine::~Engine() {
    shutdown();
    // Objects go before the services their components use (physics bodies, audio sources).
    sequencer_.stopAll();
    destroyAllObjects(false);
    delayed_.clear();
    services_.clear();
}

void Engine::shutdown() {
    if (shutDown_) return;
    // Set before the hooks run, so a hook that calls shutdown() again returns at once, and the
    // destructor does not repeat an earlier explicit shutdown.
    shutDown_ = true;
    for (auto& hook : quitHooks_) guarded("quit", hook);
}

// Runs a hook and turns anything it throws into a log line, so the caller's loop goes on to the
// next hook. The result is false when the function threw.
bool Engine::guarded(std::string_view where, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        log::error(str(where, ": ", e.what()));
    } catch (...) {
        log::error(str(where, ": unknown exception"));
    }
    return false;
}

// --- object store -------------------------------------------------------------------------------

ObjectData* Engine::objectData(ObjectId id) {
    // An id resolves only while its generation matches the slot's. If slot 7 is freed at
    // generation 3 it moves on to 4, and an old {7, 3} gives null even after the slot is reused.
    // The data is held by pointer, so growth of objects_ does not move it.
    if (id.gen == 0 || id.index >= objects_.size()) return nullptr;
    ObjectData* d = objects_[id.index].get();
    return d->live && d->gen == id.gen ? d : nullptr;
}

const ObjectData* Engine::objectData(ObjectId id) const {
    return const_cast<Engine*>(this)->objectData(id);
}

Component* Engine::component(ComponentId id) const {
    if (id.gen == 0 || id.index >= components_.size()) return nullptr;
    const ComponentSlot& s = components_[id.index];
    // A freed slot holds a null pointer as well as a newer generation, so an old id gives null
    // either way.
    return s.gen == id.gen ? s.ptr.get() : nullptr;
}

namespace {

// A freed slot if there is one, else a new one at the end (its generation lives on in the slot).
template <class Slots>
std::uint32_t takeSlot(Slots& slots, std::vector<std::uint32_t>& freed) {
    if (!freed.empty()) {
        std::uint32_t index = freed.back();
        freed.pop_back();
        return index;
    }
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
}

}  // namespace

ObjectId Engine::allocate() {
    std::uint32_t index = takeSlot(objects_, freeObjects_);
    // A newly appended slot is an empty pointer. It is filled at once because objectData() reads
    // through the slot without a null test.
    if (!objects_[index]) objects_[index] = std::make_unique<ObjectData>();
    ObjectData& d = *objects_[index];
    // The generation is carried over the reset to defaults; losing it could let ids of earlier
    // objects in this slot resolve to the new one.
    std::uint32_t gen = d.gen;
    d = ObjectData{};
    d.gen = gen;
    d.live = true;
    ++liveObjects_;
    return {index, gen};
}

SceneObject Engine::createObject(std::string name, SceneObject parent) {
    ObjectId id = allocate();
    ObjectData& d = *objectData(id);
    d.name = std::move(name);
    // Objects made inside a batch are listed so that endBatch() can wake them together; until then
    // addComponent() and activate() hold back their hooks.
    d.inBatch = batchDepth_ > 0;
    if (d.inBatch) batchObjects_.push_back(id);
    // A parent that is destroyed or belongs to another engine is ignored, and the object becomes a
    // root.
    ObjectData* p = parent.alive() && parent.engine() == this ? objectData(parent.id()) : nullptr;
    if (p) {
        d.parent = parent.id();
        p->children.push_back(id);
    } else {
        rootOrder_.push_back(id);
    }
    // A new object is shown; it is live in the hierarchy when its parent is (or it is a root).
    d.shownInHierarchy = p ? p->shownInHierarchy : true;
    noteStructure();
    return SceneObject(this, id);
}

Component* Engine::addComponent(ObjectId id, std::unique_ptr<Component> c) {
    ObjectData* d = objectData(id);
    // Checked before a slot is taken, so a failed add leaves the store unchanged and the component
    // is freed with its pointer.
    if (!d) throw MissingReferenceError("addComponent on a missing or destroyed object");
    std::uint32_t index = takeSlot(components_, freeComponents_);
    ComponentSlot& slot = components_[index];
    Component* raw = c.get();
    slot.ptr = std::move(c);
    raw->object_ = SceneObject(this, id);
    raw->id_ = {index, slot.gen};
    d->components.push_back(raw->id_);
    noteStructure();
    // The component can already be found by its id and on its object here, but its awake has not
    // run. The same hooks get false when it is removed.
    for (auto& hook : componentHooks_) hook(*raw, true);
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        b->awoken_ = b->started_ = b->startQueued_ = b->shownCalled_ = false;
        // A bit mask of the per-frame hooks wanted; a behaviour joins just those lists, so the
        // frame never visits it for the others. The lists hold ids, which lets a destroyed
        // behaviour be noticed later.
        unsigned hooks = b->frameHooks();
        if (hooks & kFixedUpdateHook) fixedUpdaters_.push_back(raw->id_);
        if (hooks & kUpdateHook) updaters_.push_back(raw->id_);
        if (hooks & kLateUpdateHook) lateUpdaters_.push_back(raw->id_);
        // Outside a batch the first start step runs at once on a live object.
        if (!d->inBatch && d->shownInHierarchy) {
            d->awoken = true;
            b->awoken_ = true;
            guarded(str(raw->typeName(), ".awake"), [&] { b->awake(); });
            if (component(raw->id_) == raw) {
                callShown(b);
                queueStart(b);
            }
        }
    }
    return raw;
}

void Engine::destroyComponent(Component* c) {
    // Null is accepted because destroyTree() passes whatever an id resolves to, and an earlier
    // hook may have removed that component already.
    if (!c || component(c->id()) != c) return;
    ComponentId cid = c->id();
    for (auto& hook : componentHooks_) hook(*c, false);
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        // onHidden comes before onDestroy, and each runs only if its counterpart did: a behaviour
        // that never woke gets no onDestroy.
        if (b->shownCalled_) callHidden(b);
        if (b->awoken_) guarded(str(c->typeName(), ".onDestroy"), [&] { b->onDestroy(); });
    }
    // Stopped after the hooks, so that sequences and delayed calls started by onHidden or
    // onDestroy under this owner end too.
    sequencer_.stopOwnedBy(cid);
    delayed_.cancelOwnedBy(cid);
    if (ObjectData* d = objectData(c->object().id()))
        std::erase(d->components, cid);
    noteStructure();
    // The slot is looked up only after the hooks, since a component added by one of them can grow
    // components_ and move its slots.
    ComponentSlot& slot = components_[cid.index];
    // Free the slot first, so that a destructor looking itself up finds nothing.
    std::unique_ptr<Component> doomed = std::move(slot.ptr);
    ++slot.gen;
    // A generation that wraps round skips 0, which would read as no component.
    if (slot.gen == 0) slot.gen = 1;
    freeComponents_.push_back(cid.index);
    doomed.reset();
}

// --- shown / hidden and the first start step ----------------------------------------------------

void Engine::setShown(ObjectId id, bool shown) {
    ObjectData* d = objectData(id);
    if (!d) throw MissingReferenceError("show or hide of a missing or destroyed object");
    if (d->shownSelf == shown) return;
    d->shownSelf = shown;
    ++changeVersion_;
    const ObjectData* p = objectData(d->parent);
    // The own flag can change with no visible effect: under a hidden parent the object stays
    // hidden in the hierarchy and no hook runs. A root is treated as having a shown parent.
    refreshShown(id, p ? p->shownInHierarchy : true);
}

void Engine::refreshShown(ObjectId id, bool parentShown) {
    ObjectData* d = objectData(id);
    if (!d) return;
    bool now = parentShown && d->shownSelf;
    // Stops the walk where the combined state is unchanged, since nothing below can change either.
    // A child hidden by its own flag keeps its whole branch quiet when the parent is shown.
    if (now == d->shownInHierarchy) return;
    d->shownInHierarchy = now;
    if (now) {
        activate(id);
    } else {
        deactivate(id);
    }
    // Children may change what they are while the hooks above run: copy the list.
    std::vector<ObjectId> kids = d->children;
    for (ObjectId c : kids) {
        ObjectData* cd = objectData(c);
        // Looked up again for each child, because a hook may have hidden or destroyed this object
        // meanwhile; the children get its present state, not the one worked out above.
        ObjectData* self = objectData(id);
        if (!cd || !self) continue;
        refreshShown(c, self->shownInHierarchy);
    }
}

void Engine::awakeObject(ObjectId id) {
    ObjectData* d = objectData(id);
    if (!d || d->awoken) return;
    // Marked before the hooks run, so an awake that hides and shows its own object does not start
    // this pass again.
    d->awoken = true;
    // The ids are copied because an awake may add or remove components, and each one is resolved
    // just before use so that removed ones are skipped.
    std::vector<ComponentId> comps = d->components;
    for (ComponentId c : comps) {
        auto* b = dynamic_cast<Behaviour*>(component(c));
        if (!b || b->awoken_) continue;
        b->awoken_ = true;
        guarded(str(b->typeName(), ".awake"), [&] { b->awake(); });
    }
}

void Engine::activate(ObjectId id) {
    ObjectData* d = objectData(id);
    if (!d || d->inBatch) return;  // a batch wakes its objects at its end
    // The order for a newly live object is awake on all its components, then onShown on each with
    // its start queued. One component's onShown can therefore rely on its neighbours' awake having
    // run.
    awakeObject(id);
    d = objectData(id);
    if (!d || !d->shownInHierarchy) return;  // the first step hid or destroyed it
    std::vector<ComponentId> comps = d->components;
    for (ComponentId c : comps) {
        auto* b = dynamic_cast<Behaviour*>(component(c));
        if (!b) continue;
        callShown(b);
        queueStart(b);
    }
}

void Engine::deactivate(ObjectId id) {
    ObjectData* d = objectData(id);
    if (!d) return;
    // Hosted sequences end before any onHidden runs. Delayed calls are left pending, since
    // runDue() asks only whether their host still exists.
    if (d->hostedSequences) sequencer_.stopHostedBy(id);
    std::vector<ComponentId> comps = d->components;
    for (ComponentId c : comps)
        if (auto* b = dynamic_cast<Behaviour*>(component(c))) callHidden(b);
}

void Engine::callShown(Behaviour* b) {
    // shownCalled_ pairs the two hooks: onHidden runs only after an onShown, and neither repeats
    // without the other between. The flag changes before the hook, so a nested show or hide sees
    // the new state.
    if (b->shownCalled_ || !b->enabled_ || !b->awoken_) return;
    b->shownCalled_ = true;
    guarded(str(b->typeName(), ".onShown"), [&] { b->onShown(); });
}

void Engine::callHidden(Behaviour* b) {
    if (!b->shownCalled_) return;
    b->shownCalled_ = false;
    guarded(str(b->typeName(), ".onHidden"), [&] { b->onHidden(); });
}

void Engine::queueStart(Behaviour* b) {
    // startQueued_ keeps a behaviour that is hidden and shown again before its start from being
    // queued twice.
    if (b->started_ || b->startQueued_ || !b->enabled_) return;
    b->startQueued_ = true;
    pendingStarts_.push_back(b->id());
}

void Engine::runPendingStarts() {
    // A second step may create objects whose own second steps then run in this same pass.
    while (!pendingStarts_.empty()) {
        // The list is swapped out because a start may queue others; those go into the emptied list
        // and are taken on the next turn of the outer loop.
        std::vector<ComponentId> batch;
        batch.swap(pendingStarts_);
        for (ComponentId c : batch) {
            auto* b = dynamic_cast<Behaviour*>(component(c));
            if (!b) continue;
            // Cleared before the live test, so a behaviour hidden by now can be queued again when
            // it is next shown.
            b->startQueued_ = false;
            if (b->started_ || !b->activeAndEnabled()) continue;  // runs when next live
            b->started_ = true;
            guarded(str(b->typeName(), ".start"), [&] { b->start(); });
        }
    }
}

// Batches nest: only the outermost endBatch() wakes the objects.
void Engine::beginBatch() { ++batchDepth_; }

void Engine::endBatch() {
    // A call without an open batch does nothing, and the depth never goes below zero.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<ObjectId> objs;
    // Swapped out so that a batch opened by one of the hooks below fills a list of its own.
    objs.swap(batchObjects_);
    for (ObjectId id : objs)
        if (ObjectData* d = objectData(id)) d->inBatch = false;
    // Every first step of the batch, in tree order, before anything else of it runs.
    for (ObjectId id : objs) {
        ObjectData* d = objectData(id);
        if (d && d->shownInHierarchy) awakeObject(id);
    }
    // The second pass tests each object again, since an awake may have hidden or destroyed it. An
    // object that is still hidden gets its first steps from activate() when it is shown.
    for (ObjectId id : objs) {
        ObjectData* d = objectData(id);
        if (!d || !d->shownInHierarchy) continue;
        std::vector<ComponentId> comps = d->components;
        for (ComponentId c : comps) {
            auto* b = dynamic_cast<Behaviour*>(component(c));
            if (!b) continue;
            callShown(b);
            queueStart(b);
        }
    }
}

// --- hierarchy and transforms -------------------------------------------------------------------

glm::mat4 Engine::localToWorld(ObjectId id) const {
    const ObjectData* d = objectData(id);
    if (!d) return glm::mat4(1.0f);
    // Scale applies first, then rotation, then translation. With position (10, 0, 0), no rotation
    // and scale 2, the local point (1, 0, 0) lands on (12, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), d->position) * glm::mat4_cast(d->rotation) *
                      glm::scale(glm::mat4(1.0f), d->scale);
    if (d->parent.gen == 0) return local;
    // Parent matrices multiply from the left, up to the root, so the cost grows with the depth of
    // the object.
    return localToWorld(d->parent) * local;
}

void Engine::setParent(ObjectId id, ObjectId parentId, bool keepWorldPose) {
    ObjectData* d = objectData(id);
    if (!d) throw MissingReferenceError("setParent of a missing or destroyed object");
    ObjectData* np = objectData(parentId);
    // Generation 0 asks for no parent and makes the object a root; an id that once named a parent
    // but no longer resolves is an error.
    if (parentId.gen != 0 && !np) throw MissingReferenceError("setParent to a destroyed parent");
    // An object cannot go under itself or its own descendants.
    for (ObjectId a = parentId; a.gen != 0;) {
        if (a == id) throw std::invalid_argument("setParent would make a loop in the hierarchy");
        const ObjectData* ad = objectData(a);
        a = ad ? ad->parent : ObjectId{};
    }
    SceneObject self(this, id);
    // Read while the old parent is still linked; after the relinking below these would give the
    // pose under the new parent.
    glm::vec3 worldPos = self.position();
    glm::quat worldRot = self.rotation();
    if (ObjectData* op = objectData(d->parent)) std::erase(op->children, id);
    else std::erase(rootOrder_, id);
    d->parent = np ? parentId : ObjectId{};
    if (!np) rootOrder_.push_back(id);
    if (np) {
        // The object goes to the end of the list even if the parent is the same: moving A within
        // A, B, C gives B, C, A.
        np->children.push_back(id);
        // Only roots are tested for persistence when a scene is cleared, so a child gives up its
        // own mark and shares its root's fate.
        d->persistent = false;
    }
    noteStructure();
    // Position and rotation are kept in the world, but scale is not part of the pose, so a scaled
    // parent can change the object's size.
    if (keepWorldPose) self.setPose(worldPos, worldRot);
    // Comes last because it may run onShown or onHidden hooks, which should see the finished
    // hierarchy and pose.
    refreshShown(id, np ? np->shownInHierarchy : true);
}

std::vector<SceneObject> Engine::roots() const {
    std::vector<SceneObject> out;
    // The result is a copy, so a caller such as destroyAllObjects() can destroy roots while going
    // through it.
    out.reserve(rootOrder_.size());
    for (ObjectId id : rootOrder_)
        if (objectData(id)) out.emplace_back(const_cast<Engine*>(this), id);
    return out;
}

SceneObject Engine::childNamed(const std::vector<ObjectId>& among, std::string_view name, int wanted) const {
    for (ObjectId id : among) {
        const ObjectData* d = objectData(id);
        if (!d || d->name != name) continue;
        // Counts down the matches from zero: among Door, Wall, Door, the name Door with 1 skips
        // the first and returns the last. Hidden objects count too.
        if (wanted-- > 0) continue;
        return SceneObject(const_cast<Engine*>(this), id);
    }
    return {};
}

SceneObject Engine::find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return {};
    std::size_t slash = path.find('/');
    // For /A/B/C the root name is A and the rest is B/C, which the root resolves among its own
    // children. A path of just A, or A/, returns the root itself.
    std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    std::string_view name = path.substr(0, slash);
    int k = 0;
    splitIndexed(name, name, k);
    SceneObject root = childNamed(rootOrder_, name, k);
    if (!root.alive() || rest.empty()) return root;
    return root.find(rest);
}

std::vector<SceneObject> Engine::findWithTag(std::string_view tag) const {
    std::vector<SceneObject> out;
    // Goes through the slots, so the order is that of storage and not of the tree, and a reused
    // slot can put a newer object before an older one. Hidden objects are left out.
    for (std::uint32_t i = 1; i < objects_.size(); ++i) {
        const ObjectData& d = *objects_[i];
        if (d.live && d.shownInHierarchy && d.tag == tag)
            out.emplace_back(const_cast<Engine*>(this), ObjectId{i, d.gen});
    }
    return out;
}

void Engine::keepAcrossScenes(SceneObject object) {
    ObjectData* d = objectData(object.id());
    if (!d) throw MissingReferenceError("keepAcrossScenes of a missing or destroyed object");
    if (d->parent.gen != 0) {
        log::warn(str("keepAcrossScenes: '", d->name, "' is not a root object; its root is kept"));
        ObjectId r = object.id();
        // Climbs to the root, because the mark has effect only there. For C under B under A, it is
        // A that is kept, along with all that is below it.
        while (const ObjectData* rd = objectData(r)) {
            if (rd->parent.gen == 0) break;
            r = rd->parent;
        }
        d = objectData(r);
    }
    d->persistent = true;
}

// --- destruction --------------------------------------------------------------------------------

void Engine::destroy(SceneObject object, float delay) {
    ObjectData* d = objectData(object.id());
    if (!d) return;  // already gone: nothing to do
    if (delay > 0.0f) {
        ObjectId id = object.id();
        // The object is the call's host, so the call is dropped if the object is destroyed
        // earlier. The delay runs in scaled time, and when it is over the object joins the queue
        // like any other.
        delayed_.schedule(time_.time + delay, object, {}, [this, id] { destroy(SceneObject(this, id)); });
        return;
    }
    // A second request for the same object is ignored. The object stays live and keeps its hooks
    // until applyDestructions() at the end of the frame.
    if (d->destroyQueued) return;
    d->destroyQueued = true;
    destroyQueue_.push_back(object.id());
}

void Engine::destroyNow(SceneObject object) {
    if (!objectData(object.id())) return;
    ObjectData* d = objectData(object.id());
    // Hidden first (hooks and sequences end), then the destroy hooks, then the slots go.
    if (d->shownInHierarchy) {
        // The onHidden hooks of the whole branch run while it is still complete and attached, so
        // they can reach parents, children and other components.
        d->shownSelf = false;
        refreshShown(object.id(), false);
    }
    // Looked up again because one of those hooks may have destroyed the object itself.
    d = objectData(object.id());
    if (!d) return;
    // Detached before the tree is torn down, so the destroy hooks no longer find the object under
    // its parent or among the roots.
    if (ObjectData* p = objectData(d->parent)) std::erase(p->children, object.id());
    else std::erase(rootOrder_, object.id());
    d->parent = {};
    noteStructure();
    destroyTree(object.id());
}

void Engine::destroyTree(ObjectId id) {
    ObjectData* d = objectData(id);
    if (!d) return;
    // Children go before their parent, so a child's onDestroy can still reach the parent's
    // components. The lists are copied because hooks and destroyComponent() change them.
    std::vector<ObjectId> kids = d->children;
    for (ObjectId k : kids) destroyTree(k);
    d = objectData(id);
    if (!d) return;
    std::vector<ComponentId> comps = d->components;
    for (ComponentId c : comps) destroyComponent(component(c));
    d = objectData(id);
    if (!d) return;
    // Catches sequences hosted here but owned by components elsewhere, which the owner-based stop
    // in destroyComponent() does not reach.
    if (d->hostedSequences) sequencer_.stopHostedBy(id);
    d->live = false;
    d->children.clear();
    d->components.clear();
    d->name.clear();
    noteStructure();
    // From here every id held for this object stops resolving; only then is the slot offered for
    // reuse.
    ++d->gen;
    if (d->gen == 0) d->gen = 1;
    freeObjects_.push_back(id.index);
    --liveObjects_;
}

void Engine::applyDestructions() {
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> q;
        // A destroy hook may queue more objects; they land in the emptied queue and go in this
        // same call.
        q.swap(destroyQueue_);
        for (ObjectId id : q) destroyNow(SceneObject(this, id));
    }
}

void Engine::destroyAllObjects(bool keepPersistent) {
    for (SceneObject r : roots()) {
        const ObjectData* d = objectData(r.id());
        if (d && !(keepPersistent && d->persistent)) destroyNow(r);
    }
    // Drops queued starts whose components went with the objects, and keeps those of persistent
    // ones.
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                        [&](ComponentId c) { return !component(c); }),
                         pendingStarts_.end());
}

// --- the frame ----------------------------------------------------------------------------------

template <class Fn>
void Engine::forEachBehaviour(std::vector<ComponentId>& list, const char* hook, Fn&& fn) {
    // Behaviours added during the pass wait for the next frame; destroyed ones are skipped and
    // dropped from the list afterwards.
    std::size_t n = list.size();
    bool holes = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Indexed afresh each time, since the hook may add a behaviour and move the list's
        // storage. The plain cast holds because addComponent() puts only behaviours in these
        // lists.
        auto* b = static_cast<Behaviour*>(component(list[i]));
        if (!b) {
            holes = true;
            continue;
        }
        // A behaviour gets no per-frame hook before its start has run.
        if (!b->started_ || !b->enabled_) continue;
        const ObjectData* d = objectData(b->object().id());
        if (!d || !d->shownInHierarchy) continue;
        try {
            fn(b);
        } catch (const std::exception& e) {
            reportFrameFault(*b, hook, e.what());
        } catch (...) {  // as guarded(): nothing a behaviour throws ends the frame
            reportFrameFault(*b, hook, "unknown exception");
        }
    }
    // Dead ids are removed after the loop, because erasing during it would shift the positions
    // still to be visited.
    if (holes) {
        std::erase_if(list, [&](ComponentId c) { return component(c) == nullptr; });
    }
}

// A fault in a per-frame hook comes back every frame: it is written once, and then as a count at
// 10, 100, 1000, ... repeats, so the log (flushed line by line) stays readable and small.
void Engine::reportFrameFault(const Behaviour& b, const char* hook, std::string_view what) {
    // The generation is part of the key, so a new behaviour in a reused slot starts its own count,
    // and each hook is counted apart.
    std::uint64_t& n = frameFaults_[str(b.id().index, ":", b.id().gen, ":", hook)];
    ++n;
    // p becomes the smallest power of ten not below n. At 7 repeats p is 10 and nothing is
    // written; at 100 both are equal and the count is logged.
    std::uint64_t p = 1;
    while (p < n) p *= 10;
    if (n == 1) {
        log::error(str(b.typeName(), ".", hook, ": ", what));
    } else if (p == n) {
        log::error(str(b.typeName(), ".", hook, " on '", b.object().alive() ? b.object().name() : std::string("?"),
                       "' failed ", n, " times: ", what));
    }
}

void Engine::frame(float realDeltaSeconds) {
    // Puts the flag back to its earlier value on every way out, including an exception or a frame
    // run inside another.
    struct InFrame {
        bool& flag;
        bool was;
        explicit InFrame(bool& f) : flag(f), was(f) { flag = true; }
        ~InFrame() { flag = was; }
    } inFrame(inFrame_);
    for (auto& hook : frameStartHooks_) guarded("frame start", [&] { hook(realDeltaSeconds); });
    // A negative or non-finite delta counts as no time, as one bad value added to the running
    // clocks would stay in them.
    float real = std::isfinite(realDeltaSeconds) ? std::max(0.0f, realDeltaSeconds) : 0.0f;
    float clamped = std::min(real, time_.maximumDeltaTime);
    float scale = std::isfinite(time_.timeScale) ? std::max(0.0f, time_.timeScale) : 1.0f;
    time_.unscaledDeltaTime = clamped;
    // With a real delta of 0.5, a maximum of 0.1 and a scale of 0.5, unscaled time advances by 0.1
    // and scaled time by 0.05.
    time_.deltaTime = clamped * scale;
    time_.unscaledTime += clamped;
    time_.time += time_.deltaTime;

    ++time_.frameCount;
    input_.beginFrame();
    // Starts run before the input hooks and updates, so a behaviour created since the last frame
    // gets its first update in this one.
    runPendingStarts();
    for (auto& hook : inputHooks_) guarded("input", hook);

    // Fixed steps: physics and its trigger contacts.
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    const float fixedDt = time_.fixedDeltaTime;
    // What is left over carries into the next frame: 0.05 gathered with steps of 0.02 gives two
    // steps and keeps 0.01. A step of zero or less would never end the loop, so it runs none.
    while (fixedDt > 0.0f && fixedAccumulator_ >= fixedDt) {
        if (steps++ >= time_.maxFixedStepsPerFrame) {
            fixedAccumulator_ = 0.0;  // too far behind: drop the rest rather than spiral
            break;
        }
        fixedAccumulator_ -= fixedDt;
        forEachBehaviour(fixedUpdaters_, "fixedUpdate", [](Behaviour* b) { b->fixedUpdate(); });
        for (auto& hook : fixedHooks_) guarded("fixed step", [&] { hook(fixedDt); });
        // Behaviours created by a step are started here and so take part in the next fixed step of
        // the same frame.
        runPendingStarts();
    }

    forEachBehaviour(updaters_, "update", [](Behaviour* b) { b->update(); });
    // Sequences and then delayed calls run after every update and before lateUpdate, which
    // therefore sees their changes. What they create is started in between and joins the
    // lateUpdate pass.
    sequencer_.resumeDue();
    delayed_.runDue(time_.time);
    runPendingStarts();
    forEachBehaviour(lateUpdaters_, "lateUpdate", [](Behaviour* b) { b->lateUpdate(); });

    // Queued objects still took part in lateUpdate; they are gone before scene changes are
    // processed and before anything is rendered.
    applyDestructions();
    scenes_.process();
    for (auto& hook : endOfFrameHooks_) guarded("end of frame", hook);
    for (auto& hook : renderHooks_) guarded("render", hook);
}

// --- triggers -----------------------------------------------------------------------------------

// Both contact hooks go to the enabled, awake behaviours of a live target.
template <class Method>
void Engine::deliverTrigger(SceneObject target, SceneObject other, const char* name, Method hook) {
    ObjectData* d = objectData(target.id());
    if (!d || !d->shownInHierarchy) return;
    std::vector<ComponentId> comps = d->components;
    for (ComponentId c : comps) {
        auto* b = dynamic_cast<Behaviour*>(component(c));
        // Tests awake and not start, so a contact can reach a behaviour before its start has run.
        // The call through the member pointer is virtual and reaches the override.
        if (b && b->enabled_ && b->awoken_) guarded(str(b->typeName(), name), [&] { (b->*hook)(other); });
    }
}

void Engine::sendTriggerEnter(SceneObject target, SceneObject other) {
    deliverTrigger(target, other, ".onTriggerEnter", &Behaviour::onTriggerEnter);
}

void Engine::sendTriggerExit(SceneObject target, SceneObject other) {
    deliverTrigger(target, other, ".onTriggerExit", &Behaviour::onTriggerExit);
}

}  // namespace cl
