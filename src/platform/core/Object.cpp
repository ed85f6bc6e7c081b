/*
 * Lets game code use objects and components through small handles, while the engine holds the
 * records behind them. Accessors look their record up anew through data(), so a handle that has
 * outlived its object throws instead of reading another's values. Poses are stored relative to the
 * parent, and world values are worked out from the parents on demand. Changes that reach past one
 * record, such as showing, parenting and adding components, go through the Engine. Behaviours
 * likewise hand sequences and delayed calls to it, marked with their own id so that they can be
 * stopped together.
 */
#include "platform/core/Object.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/ObjectPath.h"

namespace cl {

namespace {
const std::string kEmpty;
}

// --- SceneObject ----------------------------------------------------------------------------------

bool SceneObject::alive() const { return engine_ && engine_->objectData(id_) != nullptr; }

// Generation 0 is given to no object, which is how the message tells a handle that was never set
// from one whose object is gone.
ObjectData& SceneObject::data() const {
    ObjectData* d = engine_ ? engine_->objectData(id_) : nullptr;
    if (!d) {
        throw MissingReferenceError(id_.gen == 0 ? "use of an object reference that was never set"
                                                 : "use of an object that was destroyed");
    }
    return *d;
}

const std::string& SceneObject::name() const { return data().name; }
void SceneObject::setName(std::string name) const { data().name = std::move(name); }
const std::string& SceneObject::tag() const { return data().tag; }
void SceneObject::setTag(std::string tag) const { data().tag = std::move(tag); }
bool SceneObject::compareTag(std::string_view tag) const { return data().tag == tag; }

bool SceneObject::shownSelf() const { return data().shownSelf; }
bool SceneObject::shownInHierarchy() const { return data().shownInHierarchy; }
void SceneObject::setShown(bool shown) const {
    // Called only for its check: it throws on an empty handle before engine_, which may be null,
    // is used.
    data();
    engine_->setShown(id_, shown);
}

glm::vec3 SceneObject::localPosition() const { return data().position; }
void SceneObject::setLocalPosition(glm::vec3 p) const { data().position = p; }
glm::quat SceneObject::localRotation() const { return data().rotation; }
// Normalized so that rounding from repeated turns cannot build up into a quaternion that is no
// longer a rotation.
void SceneObject::setLocalRotation(glm::quat q) const { data().rotation = glm::normalize(q); }
glm::vec3 SceneObject::localScale() const { return data().scale; }
void SceneObject::setLocalScale(glm::vec3 s) const { data().scale = s; }

glm::mat4 SceneObject::localToWorld() const {
    data();
    return engine_->localToWorld(id_);
}

// The stored position is in the parent's space, so the parent's matrix is applied and not the
// object's own. Local (1, 2, 3) under an unturned, unscaled parent at (10, 0, 0) gives (11, 2, 3).
glm::vec3 SceneObject::position() const {
    const ObjectData& d = data();
    if (d.parent.gen == 0) return d.position;
    return glm::vec3(engine_->localToWorld(d.parent) * glm::vec4(d.position, 1.0f));
}

void SceneObject::setPosition(glm::vec3 p) const {
    ObjectData& d = data();
    if (d.parent.gen == 0) {
        d.position = p;
        return;
    }
    // The inverse takes the world point back into the parent's space, which needs a parent matrix
    // without a zero scale.
    d.position = glm::vec3(glm::inverse(engine_->localToWorld(d.parent)) * glm::vec4(p, 1.0f));
}

// Climbs to the root, putting each ancestor's rotation on the left because it applies after those
// below it. Scale plays no part. A child turned 30° about y under a parent turned 90° about y
// gives 120°.
glm::quat SceneObject::rotation() const {
    const ObjectData& d = data();
    glm::quat q = d.rotation;
    for (ObjectId a = d.parent; a.gen != 0;) {
        const ObjectData* ad = engine_->objectData(a);
        if (!ad) break;
        q = ad->rotation * q;
        a = ad->parent;
    }
    return q;
}

void SceneObject::setRotation(glm::quat q) const {
    ObjectData& d = data();
    glm::quat parentRot(1.0f, 0.0f, 0.0f, 0.0f);
    if (d.parent.gen != 0) parentRot = SceneObject(engine_, d.parent).rotation();
    // Undoes the parent's turn first: a world turn of 120° about y under a parent at 90° is stored
    // as 30°.
    d.rotation = glm::normalize(glm::inverse(parentRot) * q);
}

// The two steps do not affect each other: a position is stored in the parent's space, where the
// object's own rotation does not count.
void SceneObject::setPose(glm::vec3 p, glm::quat q) const {
    setRotation(q);
    setPosition(p);
}

glm::vec3 SceneObject::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 SceneObject::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 SceneObject::up() const { return rotation() * glm::vec3(0, 1, 0); }

SceneObject SceneObject::parent() const {
    ObjectId p = data().parent;
    return p.gen ? SceneObject(engine_, p) : SceneObject();
}

// A parent that is gone counts as none, so the object goes to the root instead of the call
// throwing.
void SceneObject::setParent(SceneObject parent, bool keepWorldPose) const {
    data();
    if (parent.alive() && parent.engine_ != engine_)
        throw std::invalid_argument("setParent to an object of another engine");
    engine_->setParent(id_, parent.alive() ? parent.id_ : ObjectId{}, keepWorldPose);
}

int SceneObject::childCount() const { return static_cast<int>(data().children.size()); }

SceneObject SceneObject::child(int index) const {
    const ObjectData& d = data();
    if (index < 0 || index >= static_cast<int>(d.children.size()))
        throw std::out_of_range("child index " + std::to_string(index) + " of '" + d.name +
                                "', which has " + std::to_string(d.children.size()) + " children");
    return SceneObject(engine_, d.children[static_cast<std::size_t>(index)]);
}

// A snapshot: the caller may move or destroy children while looping over it.
std::vector<SceneObject> SceneObject::children() const {
    std::vector<SceneObject> out;
    for (ObjectId c : data().children) out.emplace_back(engine_, c);
    return out;
}

int SceneObject::siblingIndex() const {
    const ObjectData& d = data();
    const ObjectData* p = engine_->objectData(d.parent);
    // A root has no parent record, so its place is counted among the engine's roots.
    if (!p) {
        int i = 0;
        for (SceneObject r : engine_->roots()) {
            if (r == *this) return i;
            ++i;
        }
        return 0;
    }
    for (std::size_t i = 0; i < p->children.size(); ++i)
        if (p->children[i] == id_) return static_cast<int>(i);
    return 0;
}

// Each step must land on a living object or the walk ends with none, as ".." does from a root. A
// path with no moving segments, such as "" or ".", returns this handle unchecked.
SceneObject SceneObject::find(std::string_view path) const {
    SceneObject cur = *this;
    bool found = forEachPathSegment(path, [&](const PathSegment& s) {
        cur = s.parent ? cur.parent() : engine_->childNamed(cur.data().children, s.name, s.index);
        return cur.alive();
    });
    return found ? cur : SceneObject{};
}

std::string SceneObject::path() const {
    std::string out;
    // Names go in at the front while climbing: "/Wheel", then "/Car/Wheel". A handle that is gone
    // gives an empty string.
    for (SceneObject o = *this; o.alive(); o = o.parent()) out.insert(0, "/" + o.name());
    return out;
}

Component* SceneObject::addComponent(std::unique_ptr<Component> component) const {
    data();
    return engine_->addComponent(id_, std::move(component));
}

std::vector<Component*> SceneObject::components() const {
    std::vector<Component*> out;
    for (ComponentId c : data().components)
        if (Component* p = engine_->component(c)) out.push_back(p);
    return out;
}

// --- CloneMap -------------------------------------------------------------------------------------

SceneObject CloneMap::map(SceneObject o) const {
    if (o.engine() != engine) return o;
    auto it = objects.find(o.id().index);
    // The table is keyed by slot index alone, so a stale handle could match a newer object in the
    // same slot; the lookup by full id rules that out. References to objects outside the copied
    // tree stay as they are.
    if (it == objects.end() || !engine->objectData(o.id())) return o;
    return SceneObject(engine, it->second);
}

ComponentId CloneMap::map(ComponentId c) const {
    auto it = components.find(c.index);
    if (it == components.end() || !engine->component(c)) return c;
    return it->second;
}

// --- Component and Behaviour --------------------------------------------------------------------

Engine& Component::engine() const {
    if (!object_.engine()) throw MissingReferenceError("component is not attached to an object");
    return *object_.engine();
}

bool Component::alive() const {
    // Comparing the pointer matters for copies: the copy constructor takes over the original's
    // object and id, and until it has its own, a copy must not pass for the original.
    return object_.engine() && object_.engine()->component(id_) == this;
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!alive()) return;
    Engine& e = engine();
    e.noteChange();
    const ObjectData* d = e.objectData(object().id());
    // While hidden or not yet awoken, a behaviour only keeps the new flag; no hook is called here.
    if (!d || !d->shownInHierarchy || !awoken_) return;
    if (enabled) {
        e.callShown(this);
        e.queueStart(this);
    } else {
        e.callHidden(this);
    }
}

bool Behaviour::activeAndEnabled() const {
    if (!enabled_ || !alive()) return false;
    const ObjectData* d = object().engine()->objectData(object().id());
    return d && d->shownInHierarchy;
}

SequenceHandle Behaviour::startSequence(TimedSequence sequence) {
    return engine().sequencer().start(object(), id(), std::move(sequence));
}

void Behaviour::stopAllSequences() { engine().sequencer().stopOwnedBy(id()); }

DelayedCallId Behaviour::after(float seconds, std::function<void()> fn) {
    Engine& e = engine();
    // The due time is fixed at the call: after(2) at time 12.5 is due at 14.5.
    return e.delayedCalls().schedule(e.time().time + seconds, object(), id(), std::move(fn));
}

void Behaviour::cancelDelayed(DelayedCallId id) { engine().delayedCalls().cancel(id); }
void Behaviour::cancelAllDelayed() { engine().delayedCalls().cancelOwnedBy(id()); }

Input& Behaviour::input() const { return engine().input(); }
const Time& Behaviour::time() const { return engine().time(); }

}  // namespace cl
