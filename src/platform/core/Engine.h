#pragma once
// The engine context: the object store, the frame loop, time, input, sequences, delayed calls,
// scenes and services. One Engine runs one game; tests make as many as they like.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/DelayedCalls.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Sequencer.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"

namespace cl {

struct ObjectData {
    std::uint32_t gen = 1;
    bool live = false;
    std::string name;
    std::string tag = "Untagged";
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool shownSelf = true;
    bool shownInHierarchy = false;
    bool awoken = false;       // first start step done for this object
    bool inBatch = false;      // being built; start steps wait for the batch to end
    bool persistent = false;   // survives scene loads (root objects only)
    bool destroyQueued = false;
    std::uint32_t hostedSequences = 0;
    ObjectId parent;
    std::vector<ObjectId> children;
    std::vector<ComponentId> components;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- objects ---
    // A new object, shown, at the root or under parent.
    SceneObject createObject(std::string name, SceneObject parent = {});
    // A deep copy of original (its children and components with their fields). Under parent
    // the copy keeps original's local pose; at the root it takes original's world pose.
    SceneObject instantiate(SceneObject original, SceneObject parent = {});
    SceneObject instantiate(SceneObject original, glm::vec3 position, glm::quat rotation,
                            SceneObject parent = {});
    // Destroyed at the end of this frame, or after `delay` seconds of scaled time.
    void destroy(SceneObject object, float delay = 0.0f);
    void destroyNow(SceneObject object);
    void destroyComponent(Component* component);
    // The object (a root) survives scene loads.
    void keepAcrossScenes(SceneObject object);

    std::vector<SceneObject> roots() const;
    // "/Root/Child/Leaf" from the scene roots (a leading "/" is optional). None if missing.
    SceneObject find(std::string_view path) const;
    // The INDEX-th object (from 0) named NAME among these, or none.
    SceneObject childNamed(const std::vector<ObjectId>& among, std::string_view name, int index) const;
    std::vector<SceneObject> findWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent(bool includeHidden = false) const;
    std::size_t objectCount() const { return liveObjects_; }

    // Objects built between beginBatch and endBatch take their first start steps together at
    // endBatch (a scene, a template copy), so every first step runs before any second step.
    void beginBatch();
    void endBatch();

    // --- the frame loop ---
    // One frame of realDeltaSeconds: input, fixed steps, per-frame steps, sequences and delayed
    // calls, late steps, destructions and scene loads, render.
    void frame(float realDeltaSeconds);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // True while frame() runs (its steps, its end-of-frame and render hooks).
    bool inFrame() const { return inFrame_; }
    Input& input() { return input_; }

    // Engine parts that run inside the frame: physics (fixed), store (end of frame), renderer.
    using Hook = std::function<void()>;
    using FixedHook = std::function<void(float)>;
    void addFixedStepHook(FixedHook hook) { fixedHooks_.push_back(std::move(hook)); }
    // Runs once the frame's input is in, before any behaviour sees it (the pad walking the menus).
    void addInputHook(Hook hook) { inputHooks_.push_back(std::move(hook)); }
    void addEndOfFrameHook(Hook hook) { endOfFrameHooks_.push_back(std::move(hook)); }
    void addRenderHook(Hook hook) { renderHooks_.push_back(std::move(hook)); }
    void addSceneChangeHook(Hook hook) { sceneChangeHooks_.push_back(std::move(hook)); }
    void addQuitHook(Hook hook) { quitHooks_.push_back(std::move(hook)); }
    // Told at the very start of every frame, before time moves and input is taken in, with the
    // frame's real length as given: what a replay recorder needs to see the frame's inputs.
    using FrameStartHook = std::function<void(float realDeltaSeconds)>;
    void addFrameStartHook(FrameStartHook hook) { frameStartHooks_.push_back(std::move(hook)); }

    // The part of a fixed step not yet run; a replay starts its engine where the recording's was.
    double fixedAccumulator() const { return fixedAccumulator_; }
    void setFixedAccumulator(double seconds) { fixedAccumulator_ = seconds; }
    // Seeds for the random generators of game objects, drawn in turn from one engine seed, so
    // that a replay given the same seed draws the same numbers.
    std::uint64_t seedState() const { return seed_; }
    void setSeedState(std::uint64_t seed) { seed_ = seed; }
    std::uint32_t nextSeed();
    // Told of every component just added (true) and about to go (false): for parts that keep
    // lists of the components they serve instead of searching the scene.
    using ComponentHook = std::function<void(Component&, bool added)>;
    void addComponentHook(ComponentHook hook) { componentHooks_.push_back(std::move(hook)); }

    // Counters that move whenever the scene's shape changes, for parts that keep what they
    // derive from it: objects made, destroyed or moved to another parent, components added or
    // removed (structure); and any of those or an object shown or hidden, a behaviour enabled or
    // disabled (changes).
    std::uint64_t structureVersion() const { return structureVersion_; }
    std::uint64_t changeVersion() const { return changeVersion_; }
    void noteChange() { ++changeVersion_; }

    // Extra rewriting of a copied component's references (the content registry's fields).
    using CloneRemapper = std::function<void(Component&, const CloneMap&)>;
    void setCloneRemapper(CloneRemapper remapper) { cloneRemapper_ = std::move(remapper); }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Runs the quit hooks once (the store persists there); the destructor calls it too.
    void shutdown();

    // --- parts ---
    Sequencer& sequencer() { return sequencer_; }
    DelayedCalls& delayedCalls() { return delayed_; }
    SceneManager& scenes() { return scenes_; }
    Services& services() { return services_; }
    template <class T>
    T& service() const { return services_.get<T>(); }

    // --- trigger contacts (delivered by the physics world) ---
    void sendTriggerEnter(SceneObject target, SceneObject other);
    void sendTriggerExit(SceneObject target, SceneObject other);

    // Runs fn, logging instead of propagating anything it throws; false when it threw.
    bool guarded(std::string_view where, const std::function<void()>& fn);

    // --- for SceneObject, Ref and the parts; not for game code ---
    ObjectData* objectData(ObjectId id);
    const ObjectData* objectData(ObjectId id) const;
    Component* component(ComponentId id) const;
    Component* addComponent(ObjectId id, std::unique_ptr<Component> component);
    void setShown(ObjectId id, bool shown);
    void setParent(ObjectId id, ObjectId parent, bool keepWorldPose);
    glm::mat4 localToWorld(ObjectId id) const;
    void destroyAllObjects(bool keepPersistent);
    void runPendingStarts();
    void queueStart(Behaviour* b);
    void callShown(Behaviour* b);
    void callHidden(Behaviour* b);

private:
    ObjectId allocate();
    void refreshShown(ObjectId id, bool parentShown);
    void activate(ObjectId id);
    void deactivate(ObjectId id);
    void awakeObject(ObjectId id);
    void destroyTree(ObjectId id);
    ObjectId cloneTree(ObjectId src, ObjectId parent, CloneMap& map);
    void applyDestructions();
    template <class Fn>
    void forEachBehaviour(std::vector<ComponentId>& list, const char* hook, Fn&& fn);
    void reportFrameFault(const Behaviour& b, const char* hook, std::string_view what);
    template <class Method>
    void deliverTrigger(SceneObject target, SceneObject other, const char* name, Method hook);

    std::vector<std::unique_ptr<ObjectData>> objects_;  // stable addresses
    std::vector<std::uint32_t> freeObjects_;
    std::vector<ObjectId> rootOrder_;  // root objects in the order they became roots
    std::size_t liveObjects_ = 0;
    struct ComponentSlot {
        std::unique_ptr<Component> ptr;
        std::uint32_t gen = 1;
    };
    std::vector<ComponentSlot> components_;
    std::vector<std::uint32_t> freeComponents_;
    // The behaviours of each per-frame pass, in creation order (the order they run in).
    std::vector<ComponentId> fixedUpdaters_, updaters_, lateUpdaters_;
    std::vector<ComponentId> pendingStarts_;
    std::vector<ObjectId> batchObjects_;
    int batchDepth_ = 0;
    std::vector<ObjectId> destroyQueue_;

    Time time_;
    Input input_;
    double fixedAccumulator_ = 0.0;
    Sequencer sequencer_;
    DelayedCalls delayed_;
    SceneManager scenes_;
    Services services_;
    std::vector<FixedHook> fixedHooks_;
    std::vector<Hook> inputHooks_;
    std::vector<Hook> endOfFrameHooks_, renderHooks_, sceneChangeHooks_, quitHooks_;
    std::vector<FrameStartHook> frameStartHooks_;
    std::uint64_t seed_ = 0;
    std::vector<ComponentHook> componentHooks_;
    // How often each behaviour's per-frame hook has failed, by "index:generation:hook".
    std::unordered_map<std::string, std::uint64_t> frameFaults_;
    std::uint64_t structureVersion_ = 1, changeVersion_ = 1;
    void noteStructure() {
        ++structureVersion_;
        ++changeVersion_;
    }
    CloneRemapper cloneRemapper_;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    bool inFrame_ = false;

    friend class SceneManager;
};

// --- templates --------------------------------------------------------------------------------

template <class T, class... Args>
T* SceneObject::addComponent(Args&&... args) const {
    return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* SceneObject::getComponent() const {
    for (ComponentId c : data().components)
        if (auto* p = dynamic_cast<T*>(engine_->component(c))) return p;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (ComponentId c : data().components)
        if (auto* p = dynamic_cast<T*>(engine_->component(c))) out.push_back(p);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeHidden) const {
    const ObjectData& d = data();
    if (!includeHidden && !d.shownInHierarchy) return nullptr;
    if (T* p = getComponent<T>()) return p;
    for (ObjectId c : d.children)
        if (T* p = SceneObject(engine_, c).getComponentInChildren<T>(includeHidden)) return p;
    return nullptr;
}

template <class T>
T* Ref<T>::get() const {
    if (!engine_) return nullptr;
    return dynamic_cast<T*>(engine_->component(id_));
}

template <class T>
T* Engine::findComponent(bool includeHidden) const {
    for (SceneObject r : roots())
        if (T* p = r.getComponentInChildren<T>(includeHidden)) return p;
    return nullptr;
}

}  // namespace cl
