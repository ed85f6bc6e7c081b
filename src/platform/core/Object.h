#pragma once
// Scene objects and their components.
//
// A SceneObject is a small value (engine, slot, generation) that the game copies freely. When its
// object is destroyed the handle reads as none: alive() is false, and any other use throws
// MissingReferenceError, which the engine catches around every behaviour call and logs. Ref<T> is
// the same for components. Neither can ever dangle.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/TimedSequence.h"

namespace cl {

class Engine;
class Component;
class Input;
struct Time;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t gen = 0;  // 0: no object
    bool operator==(const ObjectId&) const = default;
};

struct ComponentId {
    std::uint32_t index = 0;
    std::uint32_t gen = 0;  // 0: no component
    bool operator==(const ComponentId&) const = default;
};

// Thrown when code uses an object or component that is gone (or was never set).
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneObject {
public:
    SceneObject() = default;
    SceneObject(Engine* engine, ObjectId id) : engine_(engine), id_(id) {}

    bool alive() const;
    explicit operator bool() const { return alive(); }
    bool operator==(const SceneObject& o) const { return engine_ == o.engine_ && id_ == o.id_; }
    ObjectId id() const { return id_; }
    Engine* engine() const { return engine_; }

    const std::string& name() const;
    void setName(std::string name) const;
    const std::string& tag() const;
    void setTag(std::string tag) const;
    bool compareTag(std::string_view tag) const;

    // Shown flag of this object, and whether it and all its parents are shown.
    bool shownSelf() const;
    bool shownInHierarchy() const;
    void setShown(bool shown) const;
    void show() const { setShown(true); }
    void hide() const { setShown(false); }

    // Transform: local values relative to the parent, world values derived.
    glm::vec3 localPosition() const;
    void setLocalPosition(glm::vec3 p) const;
    glm::quat localRotation() const;
    void setLocalRotation(glm::quat q) const;
    glm::vec3 localScale() const;
    void setLocalScale(glm::vec3 s) const;
    glm::vec3 position() const;
    void setPosition(glm::vec3 p) const;
    glm::quat rotation() const;
    void setRotation(glm::quat q) const;
    void setPose(glm::vec3 position, glm::quat rotation) const;
    glm::mat4 localToWorld() const;
    glm::vec3 forward() const;  // +z of the object in the world
    glm::vec3 right() const;    // +x
    glm::vec3 up() const;       // +y

    // Hierarchy. setParent keeps the world pose by default; with keepWorldPose false the local
    // values stay as they are and the object moves with its new parent. An empty parent is the root.
    SceneObject parent() const;
    void setParent(SceneObject parent, bool keepWorldPose = true) const;
    int childCount() const;
    SceneObject child(int index) const;  // throws std::out_of_range outside 0..childCount()-1
    std::vector<SceneObject> children() const;
    int siblingIndex() const;
    // "a/b/c" below this object; "name[2]" picks the third same-named sibling. None if not there.
    SceneObject find(std::string_view path) const;
    std::string path() const;  // "/Root/Child" from the scene root

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) const;
    Component* addComponent(std::unique_ptr<Component> component) const;
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeHidden = false) const;
    std::vector<Component*> components() const;

private:
    struct ObjectData& data() const;  // throws MissingReferenceError
    Engine* engine_ = nullptr;
    ObjectId id_;
};

// Shows or hides an object that the designer may have left unset (or that is gone): nothing then.
inline void setShownIfSet(const SceneObject& o, bool shown) {
    if (o.alive()) o.setShown(shown);
}

// References kept by a copy of a template: old → new, for components to rewrite their fields.
struct CloneMap {
    Engine* engine = nullptr;
    std::unordered_map<std::uint32_t, ObjectId> objects;        // by old slot index
    std::unordered_map<std::uint32_t, ComponentId> components;  // by old slot index

    SceneObject map(SceneObject o) const;
    ComponentId map(ComponentId c) const;
};

class Component {
public:
    virtual ~Component() = default;

    SceneObject object() const { return object_; }
    Engine& engine() const;
    ComponentId id() const { return id_; }
    bool alive() const;

    // Copy for a template copy; CL_COMPONENT defines it for ordinary copyable types.
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual std::string_view typeName() const = 0;
    // After a template copy: point references into the copied tree at the copies.
    virtual void remapReferences(const CloneMap& map) {}
    // The per-frame passes this component takes part in (FrameHook bits); none for plain data.
    virtual unsigned frameHooks() const { return 0; }

protected:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;

private:
    friend class Engine;
    SceneObject object_;
    ComponentId id_;
};

// The per-frame passes of a behaviour. A type takes part in a pass only when it (or a base
// between it and Behaviour) overrides that step, so scenery with no steps costs a frame nothing.
enum FrameHook : unsigned { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
constexpr unsigned kAllFrameHooks = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;

#define CL_COMPONENT(Type)                                                                   \
public:                                                                                      \
    std::unique_ptr<::cl::Component> clone() const override {                                \
        return std::make_unique<Type>(*this);                                                \
    }                                                                                        \
    std::string_view typeName() const override { return #Type; }                             \
    static constexpr std::string_view kTypeName = #Type;                                     \
    unsigned frameHooks() const override { return clFrameHooksOf_<Type>(); }                 \
                                                                                             \
private:                                                                                     \
    template <class Self_>                                                                   \
    static constexpr unsigned clFrameHooksOf_() {                                            \
        if constexpr (std::is_base_of_v<::cl::Behaviour, Self_>) {                           \
            return ::cl::frameHooksFrom<decltype(&Self_::fixedUpdate), decltype(&Self_::update), \
                                        decltype(&Self_::lateUpdate)>();                     \
        } else {                                                                             \
            return 0;                                                                        \
        }                                                                                    \
    }                                                                                        \
                                                                                             \
public:

using DelayedCallId = std::uint64_t;

// A component with lifecycle hooks: the game's controllers are behaviours.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool activeAndEnabled() const;

    // Start a sequence hosted by this behaviour's object (see TimedSequence.h).
    SequenceHandle startSequence(TimedSequence sequence);
    void stopAllSequences();
    // Run fn after `seconds` of scaled time, even if the object is hidden by then; dropped when
    // this behaviour or its object is destroyed.
    DelayedCallId after(float seconds, std::function<void()> fn);
    void cancelDelayed(DelayedCallId id);
    void cancelAllDelayed();

    Input& input() const;
    const Time& time() const;

protected:
    // First start step: when the object first becomes shown in the hierarchy.
    virtual void awake() {}
    // Second start step: after every first step of its batch, before the object's first frame.
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onShown() {}
    virtual void onHidden() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(SceneObject other) {}
    virtual void onTriggerExit(SceneObject other) {}

    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}

public:
    // A behaviour type without CL_COMPONENT is visited in every pass, as if it had every step.
    unsigned frameHooks() const override { return kAllFrameHooks; }

private:
    friend class Engine;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool shownCalled_ = false;  // onShown ran without a matching onHidden yet
};

// The steps a type has: each pointer-to-member type names the class that last declared it.
template <class Fixed, class Update, class Late>
constexpr unsigned frameHooksFrom() {
    using Plain = void (Behaviour::*)();
    return (std::is_same_v<Fixed, Plain> ? 0u : kFixedUpdateHook) | (std::is_same_v<Update, Plain> ? 0u : kUpdateHook) |
           (std::is_same_v<Late, Plain> ? 0u : kLateUpdateHook);
}

// A weak reference to a component of type T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* c) {  // NOLINT: implicit from a pointer, like assigning a field
        if (c) {
            engine_ = &c->engine();
            id_ = c->id();
        }
    }
    T* get() const;
    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }
    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }
    bool operator==(const Ref& o) const { return engine_ == o.engine_ && id_ == o.id_; }
    ComponentId id() const { return id_; }
    Engine* engine() const { return engine_; }
    void remap(const CloneMap& m) { id_ = m.map(id_); }

private:
    T& checked() const {
        T* p = get();
        if (!p) throw MissingReferenceError("use of a missing or destroyed component reference");
        return *p;
    }
    Engine* engine_ = nullptr;
    ComponentId id_;
};

}  // namespace cl
