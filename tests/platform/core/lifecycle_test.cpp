// Start steps, hooks, hierarchy and destroyed references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

using Journal = std::vector<std::string>;

// Writes every hook it gets into a journal, as "name:hook".
class Probe : public Behaviour {
    CL_COMPONENT(Probe)
public:
    // Not owned. A copy made by instantiate shares the pointer and the label, so its hooks are
    // written into the same journal.
    Journal* journal = nullptr;
    std::string label;
    // Optional extras, run after the probe's own note, so whatever they cause is journalled behind
    // it.
    std::function<void(Probe&)> onAwake, onStart;

    void note(const std::string& what) { if (journal) journal->push_back(label + ":" + what); }

protected:
    void awake() override { note("awake"); if (onAwake) onAwake(*this); }
    void start() override { note("start"); if (onStart) onStart(*this); }
    void update() override { note("update"); }
    void onShown() override { note("shown"); }
    void onHidden() override { note("hidden"); }
    void onDestroy() override { note("destroy"); }
};

// Set up before it is added: on a live object the first step runs inside addComponent.
Probe* addProbe(SceneObject o, Journal& j, std::string label) {
    auto p = std::make_unique<Probe>();
    p->journal = &j;
    p->label = std::move(label);
    // The object takes ownership and returns the component it was given, so the cast is exact. The
    // pointer is good only as long as the component lives.
    return static_cast<Probe*>(o.addComponent(std::move(p)));
}

// Keeps the entries that end in the given hook name, in order. For "h:start" and "start" the
// comparison begins at 7 - 5 = 2. The size test comes first because the subtraction is unsigned
// and would wrap for a shorter entry.
std::vector<std::string> only(const Journal& j, const std::string& hook) {
    std::vector<std::string> out;
    for (auto& e : j)
        if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0)
            out.push_back(e);
    return out;
}

TEST(Lifecycle, EveryFirstStepOfABatchRunsBeforeAnySecondStep) {
    Journal j;  // outlives the engine, whose teardown still calls hooks
    Engine engine;
    engine.beginBatch();
    SceneObject a = engine.createObject("a");
    SceneObject b = engine.createObject("b", a);
    SceneObject hidden = engine.createObject("hidden");
    hidden.hide();
    addProbe(a, j, "a");
    addProbe(b, j, "b");
    addProbe(hidden, j, "h");
    EXPECT_TRUE(j.empty()) << "nothing runs while the batch is being built";
    engine.endBatch();
    engine.frame(1 / 60.0f);

    // Each step goes through the whole batch before the next begins, with a ahead of its child b.
    // The hidden object has no entry at all, not even awake.
    Journal expected = {"a:awake", "b:awake", "a:shown", "b:shown", "a:start", "b:start",
                        "a:update", "b:update"};
    EXPECT_EQ(j, expected);

    // A hidden object gets its first step when first shown, its second before its first frame.
    j.clear();
    hidden.show();
    // Showing a live object runs these two at once, without a frame; start waits for the next one.
    EXPECT_EQ(j, (Journal{"h:awake", "h:shown"}));
    engine.frame(1 / 60.0f);
    EXPECT_EQ(only(j, "start"), (Journal{"h:start"}));
    // One each from a, b and the newly shown h.
    EXPECT_EQ(only(j, "update").size(), 3u);

    // Shown again later: no second first step.
    j.clear();
    hidden.hide();
    hidden.show();
    EXPECT_EQ(j, (Journal{"h:hidden", "h:shown"}));
}

TEST(Lifecycle, ObjectsMadeInAFirstStepStartInTheSamePass) {
    Journal j;
    Engine engine;
    engine.beginBatch();
    SceneObject a = engine.createObject("a");
    Probe* pa = addProbe(a, j, "a");
    // Creates a further object while the first steps of the batch are still being run.
    pa->onAwake = [&](Probe&) { addProbe(engine.createObject("late"), j, "late"); };
    engine.endBatch();
    // Runs the waiting second steps without a whole frame, so no update entries appear.
    engine.runPendingStarts();
    // The late object gets its awake and shown while a is still inside its own awake, hence both
    // stand before a:shown. The starts then come in the same order as the shown entries, late
    // first.
    EXPECT_EQ(j, (Journal{"a:awake", "late:awake", "late:shown", "a:shown", "late:start", "a:start"}));
}

TEST(Lifecycle, DisabledBehaviourIsAwakeButDoesNotStartOrUpdateUntilEnabled) {
    Journal j;
    Engine engine;
    engine.beginBatch();
    Probe* p = addProbe(engine.createObject("a"), j, "a");
    // Done inside the batch, before any hook has run; on a live object awake and shown would
    // already have happened in addComponent.
    p->setEnabled(false);
    engine.endBatch();
    engine.frame(0.016f);
    EXPECT_EQ(j, (Journal{"a:awake"}));
    p->setEnabled(true);
    engine.frame(0.016f);
    // The journal was not cleared, so the single a:awake is the one from before: enabling brings
    // shown, start and update but no second awake.
    EXPECT_EQ(j, (Journal{"a:awake", "a:shown", "a:start", "a:update"}));
}

TEST(Lifecycle, HidingAParentHidesTheTreeAndShownInHierarchyFollows) {
    Journal j;
    Engine engine;
    SceneObject root = engine.createObject("root");
    SceneObject kid = engine.createObject("kid", root);
    SceneObject grandkid = engine.createObject("grandkid", kid);
    addProbe(grandkid, j, "g");
    grandkid.hide();
    root.hide();
    EXPECT_FALSE(kid.shownInHierarchy());
    // The object's own flag is untouched by a hidden parent; only the combined state changes.
    EXPECT_TRUE(kid.shownSelf());
    grandkid.show();  // its parent chain is still hidden
    EXPECT_FALSE(grandkid.shownInHierarchy());
    root.show();
    EXPECT_TRUE(grandkid.shownInHierarchy());
    // The hooks follow the combined state, not each call. The first two come from adding the
    // probe, then grandkid.hide() gives hidden. root.hide() and grandkid.show() change nothing
    // visible and write nothing, and root.show() gives the last shown.
    EXPECT_EQ(j, (Journal{"g:awake", "g:shown", "g:hidden", "g:shown"}));
}

TEST(Lifecycle, DestroyedObjectsAndComponentsReadAsNone) {
    Journal j;
    Engine engine;
    SceneObject parent = engine.createObject("parent");
    SceneObject kid = engine.createObject("kid", parent);
    Ref<Probe> probe = addProbe(kid, j, "k");
    // A handle only names the object, so a copy of it goes dead along with the others.
    SceneObject copyOfHandle = kid;

    engine.destroy(parent);
    EXPECT_TRUE(kid.alive()) << "destroy takes effect at the end of the frame";
    engine.frame(0.016f);
    EXPECT_FALSE(parent.alive());
    EXPECT_FALSE(copyOfHandle);
    EXPECT_FALSE(probe.alive());
    EXPECT_EQ(probe.get(), nullptr);
    EXPECT_EQ(only(j, "destroy"), (Journal{"k:destroy"}));
    // Asking a dead handle or reference whether it lives is allowed, but using it throws. An empty
    // handle that never named an object throws the same error.
    EXPECT_THROW(kid.show(), MissingReferenceError);
    EXPECT_THROW(probe->setEnabled(true), MissingReferenceError);
    EXPECT_THROW(SceneObject().name(), MissingReferenceError);

    // A new object in the freed slot is not reachable through the old handle.
    SceneObject reuse = engine.createObject("reuse");
    // Makes sure a freed slot really was taken again, as the next two checks would otherwise prove
    // nothing. The index alone therefore cannot tell the old object from the new one.
    EXPECT_EQ(reuse.id().index == kid.id().index || reuse.id().index == parent.id().index, true);
    EXPECT_FALSE(kid.alive());
    EXPECT_FALSE(parent.alive());
}

// Fails on every update, either by using a destroyed object or by throwing something that is not a
// std::exception. The call is counted before the throw, so the count shows that the engine keeps
// calling it.
class Thrower : public Behaviour {
    CL_COMPONENT(Thrower)
public:
    SceneObject gone;
    bool throwOther = false;  // something that is not a std::exception
    int updates = 0;
protected:
    void update() override {
        ++updates;
        if (throwOther) throw 7;
        gone.show();  // throws: the object was destroyed
    }
    void lateUpdate() override {
        if (throwOther) throw "late";
    }
};

TEST(Lifecycle, AFaultInOneBehaviourIsLoggedAndTheFrameGoesOn) {
    Journal j;
    Engine engine;
    log::setEcho(false);
    SceneObject dead = engine.createObject("dead");
    // Destroyed at once and not at the end of the frame, so the handle is already dead when the
    // behaviour gets it.
    engine.destroyNow(dead);
    auto* t = engine.createObject("t").addComponent<Thrower>();
    t->gone = dead;
    // Whatever a hook throws, the frame goes on, as it does for the start steps.
    auto* odd = engine.createObject("odd").addComponent<Thrower>();
    odd->throwOther = true;
    // Made last, so its updates are reached only if the faults ahead of it do not end the pass.
    addProbe(engine.createObject("after"), j, "after");
    engine.frame(0.016f);
    engine.frame(0.016f);
    log::setEcho(true);
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(odd->updates, 2);
    EXPECT_EQ(only(j, "update").size(), 2u);
    EXPECT_TRUE(log::contains("Thrower.update: use of an object that was destroyed"));
    EXPECT_TRUE(log::contains("Thrower.update: unknown exception"));
    EXPECT_TRUE(log::contains("Thrower.lateUpdate: unknown exception"));
}

// A fault that comes back every frame is written once per behaviour, then only as a count.
TEST(Lifecycle, AFaultRepeatedEveryFrameIsLoggedOncePerPlaceAndThenCounted) {
    Engine engine;
    log::setEcho(false);
    // The counts below cover the whole recent log, so lines left by earlier tests have to go
    // first.
    log::clearRecent();
    SceneObject dead = engine.createObject("dead");
    engine.destroyNow(dead);
    for (const char* name : {"one", "two"}) engine.createObject(name).addComponent<Thrower>()->gone = dead;
    // Enough to pass the 10th and the 100th failure.
    for (int i = 0; i < 150; ++i) engine.frame(0.016f);
    log::setEcho(true);
    auto count = [](std::string_view text) {
        int n = 0;
        // The comparison adds 1 for each line that contains the text, however often it occurs
        // there.
        for (const std::string& l : log::recent()) n += l.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("Thrower.update: use of an object that was destroyed"), 2);  // one per behaviour
    EXPECT_EQ(count("Thrower.update on 'one' failed 10 times"), 1);
    EXPECT_EQ(count("Thrower.update on 'two' failed 100 times"), 1);
    // Two behaviours with three lines each: the first failure, the 10th and the 100th.
    EXPECT_EQ(count("Thrower.update"), 2 * 3);
}

TEST(Transform, ReparentingKeepsOrResetsTheWorldPose) {
    Engine engine;
    SceneObject a = engine.createObject("a");
    a.setPosition({10, 0, 0});
    a.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    SceneObject b = engine.createObject("b");
    b.setPosition({10, 0, 5});

    // True keeps the world pose and works out new local values; false, used for c below, keeps the
    // local values and lets the world pose change.
    b.setParent(a, true);
    EXPECT_NEAR(glm::distance(b.position(), glm::vec3(10, 0, 5)), 0.0f, 1e-4f);
    // b lies 5 along world +z from a. The quarter turn about y points a's own +x axis at world -z,
    // so in a's space that is -5 on x.
    EXPECT_NEAR(glm::distance(b.localPosition(), glm::vec3(-5, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(b.forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-4f);

    // Moving the parent carries the child.
    a.setPosition({0, 0, 0});
    EXPECT_NEAR(glm::distance(b.position(), glm::vec3(0, 0, 5)), 0.0f, 1e-4f);

    SceneObject c = engine.createObject("c");
    c.setLocalPosition({1, 2, 3});
    c.setParent(a, false);
    EXPECT_EQ(c.localPosition(), glm::vec3(1, 2, 3));
    // Under the same turn local x = 1 becomes world z = -1 and local z = 3 becomes world x = 3,
    // while y stays 2. a is at the origin by now, so nothing is added.
    EXPECT_NEAR(glm::distance(c.position(), glm::vec3(3, 2, -1)), 0.0f, 1e-4f);

    EXPECT_EQ(a.childCount(), 2);
    EXPECT_EQ(a.child(1), c);
    EXPECT_THROW(a.child(2), std::out_of_range);
    // c is already a child of a, so this would close a loop in the hierarchy.
    EXPECT_THROW(a.setParent(c), std::invalid_argument);
}

TEST(Hierarchy, FindsByPathWithSameNamedSiblings) {
    Engine engine;
    SceneObject canvas = engine.createObject("Canvas");
    SceneObject s0 = engine.createObject("Stop", canvas);
    SceneObject s1 = engine.createObject("Stop", canvas);
    SceneObject door = engine.createObject("Door", s1);
    // A name without an index means the first sibling of that name, the same as [0].
    EXPECT_EQ(engine.find("/Canvas/Stop"), s0);
    EXPECT_EQ(engine.find("/Canvas/Stop[1]/Door"), door);
    EXPECT_EQ(canvas.find("Stop[1]/Door"), door);
    // The sibling index is left out: door is under the second Stop, yet its path does not say so.
    // A path is therefore not a unique key.
    EXPECT_EQ(door.path(), "/Canvas/Stop/Door");
    EXPECT_FALSE(engine.find("/Canvas/Stop[2]").alive());
    EXPECT_FALSE(engine.find("/Nothing").alive());
    // A malformed index counts as not found and raises no exception.
    for (const char* bad : {"/Canvas/Stop[x]", "/Canvas/Stop[-1]", "/Canvas/Stop[1", "/Canvas/Stop[]"})
        EXPECT_FALSE(engine.find(bad).alive()) << bad;

    // Roots keep the order they were made in, even when freed slots are reused.
    SceneObject gone = engine.createObject("Gone");
    SceneObject r1 = engine.createObject("Root");
    engine.destroyNow(gone);
    SceneObject r2 = engine.createObject("Root");  // takes the freed slot, before r1 in storage
    EXPECT_EQ(engine.find("/Root[0]"), r1);
    EXPECT_EQ(engine.find("/Root[1]"), r2);
    EXPECT_EQ(engine.roots().back(), r2);
}

class Holder : public Behaviour {
    CL_COMPONENT(Holder)
public:
    SceneObject target;      // inside the template: points at the copy's part after copying
    SceneObject outside;     // outside the template: stays
    Ref<Holder> peer;
    int value = 0;
    // Called on the copy, whose fields still hold the template's references. The map turns a part
    // of the template into its counterpart and returns other handles unchanged, which is why
    // outside can go through it as well.
    void remapReferences(const CloneMap& m) override {
        target = m.map(target);
        outside = m.map(outside);
        peer.remap(m);
    }
};

TEST(Instantiate, CopiesTheTreeWithFieldsAndPointsInnerReferencesAtTheCopy) {
    Journal j;
    Engine engine;
    SceneObject world = engine.createObject("world");
    SceneObject tpl = engine.createObject("Passenger");
    tpl.setTag("Passenger");
    tpl.setPosition({1, 0, 0});
    SceneObject hand = engine.createObject("Hand", tpl);
    hand.hide();
    auto* h = tpl.addComponent<Holder>();
    h->target = hand;
    h->outside = world;
    h->value = 7;
    auto* h2 = hand.addComponent<Holder>();
    h->peer = h2;
    addProbe(tpl, j, "p");
    // Drops the template's own awake and shown, so that later entries can come only from the copy.
    j.clear();

    SceneObject copy = engine.instantiate(tpl, {5, 0, 0}, glm::quat(1, 0, 0, 0), world);
    EXPECT_EQ(copy.name(), "Passenger");
    EXPECT_EQ(copy.tag(), "Passenger");
    EXPECT_EQ(copy.parent(), world);
    EXPECT_EQ(copy.position(), glm::vec3(5, 0, 0));
    ASSERT_EQ(copy.childCount(), 1);
    // Each object's own hidden flag is copied with the tree.
    EXPECT_FALSE(copy.child(0).shownSelf());
    auto* hc = copy.getComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_NE(hc, h);
    EXPECT_EQ(hc->value, 7);
    EXPECT_EQ(hc->target, copy.child(0));
    EXPECT_EQ(hc->outside, world);
    EXPECT_EQ(hc->peer.get(), copy.child(0).getComponent<Holder>());
    EXPECT_EQ(j, (Journal{"p:awake", "p:shown"})) << "the copy is a fresh object with fresh steps";
}


// --- per-frame passes ---------------------------------------------------------------------------

class LateOnly : public Behaviour {
    CL_COMPONENT(LateOnly)
public:
    // Used without a null check, so it has to be set before the first frame.
    Journal* journal = nullptr;
protected:
    void lateUpdate() override { journal->push_back("late"); }
};

// Inherits its step from a base that is not Behaviour itself.
class Ticker : public Behaviour {
public:
    Journal* journal = nullptr;
    std::string label = "tick";
protected:
    void update() override { journal->push_back(label); }
};
class DerivedTicker : public Ticker {
    CL_COMPONENT(DerivedTicker)
};

// Written by hand, without CL_COMPONENT: the engine cannot tell its steps, so it visits them all.
class HandMade : public Behaviour {
public:
    Journal* journal = nullptr;
    std::unique_ptr<Component> clone() const override { return std::make_unique<HandMade>(*this); }
    std::string_view typeName() const override { return "HandMade"; }
protected:
    void fixedUpdate() override { journal->push_back("hand:fixed"); }
};

class Scenery : public Behaviour {
    CL_COMPONENT(Scenery)
};

TEST(Lifecycle, EachPassVisitsTheBehavioursWithThatStepInCreationOrder) {
    // The mask has a bit for each per-frame step a class provides. DerivedTicker shows that an
    // inherited override counts too.
    EXPECT_EQ(Scenery().frameHooks(), 0u);
    EXPECT_EQ(LateOnly().frameHooks(), unsigned(kLateUpdateHook));
    EXPECT_EQ(DerivedTicker().frameHooks(), unsigned(kUpdateHook));
    EXPECT_EQ(HandMade().frameHooks(), kAllFrameHooks);

    Journal j;
    Engine engine;
    HeadlessDriver driver(engine);
    auto* first = engine.createObject("first").addComponent<DerivedTicker>();
    first->journal = &j;
    first->label = "first";
    engine.createObject("late").addComponent<LateOnly>()->journal = &j;
    engine.createObject("scenery").addComponent<Scenery>();
    engine.createObject("hand").addComponent<HandMade>()->journal = &j;
    auto* second = engine.createObject("second").addComponent<DerivedTicker>();
    second->journal = &j;
    second->label = "second";
    // The journals below expect exactly one hand:fixed for each driver step, so the fixed step
    // length matters here.
    engine.time().fixedDeltaTime = 1.0f / 60.0f;
    driver.step();
    j.clear();
    driver.step();
    // Fixed steps come first, then updates, then late updates. Within the update pass first
    // precedes second, although other objects were made between them.
    EXPECT_EQ(j, (Journal{"hand:fixed", "first", "second", "late"}));

    // A hidden one, a disabled one and a destroyed one drop out; the rest keep their order.
    first->object().hide();
    // The pointer second is dead after this; first was only hidden and is used again below.
    engine.destroyNow(second->object());
    j.clear();
    driver.step();
    EXPECT_EQ(j, (Journal{"hand:fixed", "late"}));
    first->object().show();
    j.clear();
    driver.step();
    EXPECT_EQ(j, (Journal{"hand:fixed", "first", "late"}));
}

}  // namespace
}  // namespace cl
