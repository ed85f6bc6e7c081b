// Animation controllers driven by triggers and integer parameters.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationController.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/paths/WaypointPath.h"

namespace cl {
namespace {

// Builds small animation controllers in code, steps them through simulated time and checks the
// state they are in, the states they went through and the pose of the objects they move. States
// carry keyed tracks, and transitions between them wait for a trigger, an integer value or the end
// of a state. The last test joins a controller to a path follower that sets its parameter. Yaw is
// read back through Euler angles, whose middle angle only covers -90 to 90 degrees, so a door
// opened wider than 90 would read wrongly.
float yawDegrees(SceneObject o) { return glm::degrees(glm::eulerAngles(o.localRotation())).y; }

// Turns the child named "Leaf" about y in 0.5 s; the waits in the door tests are chosen around
// that length.
AnimTrack swing(float from, float to) {
    return AnimTrack{"Leaf", "rotation", {{0.0f, {0, from, 0}}, {0.5f, {0, to, 0}}}};
}

// A bus door: closed, swings open on "DoorOpen", swings shut on "DoorClose".
AnimationController* makeDoor(Engine& e) {
    SceneObject door = e.createObject("BusDoor");
    e.createObject("Leaf", door);
    auto* a = door.addComponent<AnimationController>();
    a->states = {{"Closed", {}, 0, false, 1}, {"Open", {swing(0, 90)}, 0, false, 1}, {"Close", {swing(90, 0)}, 0, false, 1}};
    // "*" lets the door open from whatever state it is in, while closing is only possible from
    // "Open".
    a->transitions = {{"*", "Open", "DoorOpen", "", 0, false}, {"Open", "Close", "DoorClose", "", 0, false}};
    a->defaultState = "Closed";
    return a;
}

TEST(AnimationController, ADoorSwingsOpenAndShutOnItsTriggers) {
    Engine e;
    HeadlessDriver d(e);
    AnimationController* door = makeDoor(e);
    SceneObject leaf = door->object().find("Leaf");
    d.step();
    EXPECT_EQ(door->currentState(), "Closed");

    door->setTrigger("DoorOpen");
    d.runFor(1.0);
    EXPECT_EQ(door->currentState(), "Open");
    EXPECT_NEAR(yawDegrees(leaf), 90.0f, 0.01f);
    EXPECT_FALSE(door->triggerSet("DoorOpen")) << "a trigger is used up by its transition";

    // Halfway through closing the leaf is halfway.
    door->setTrigger("DoorClose");
    // One step takes the transition and counts as the first frame of the swing. The rest brings
    // the total to 0.25 s of 0.5 s, so 90 degrees has come down to 45. At 60 frames a second a
    // frame turns the leaf 3 degrees, so the tolerance allows about one frame of drift.
    d.step();
    d.runFor(0.25 - d.frameSeconds());
    EXPECT_NEAR(yawDegrees(leaf), 45.0f, 3.5f);
    d.runFor(1.0);
    EXPECT_NEAR(yawDegrees(leaf), 0.0f, 0.01f);
    EXPECT_EQ(door->history(), (std::vector<std::string>{"Closed", "Open", "Close"}));
}

// A camera move that says when it has arrived, once per move, and plays again each time its
// object is shown again.
TEST(AnimationController, AStateThatEndsSaysSoOnceAndPlayOnShownReplaysIt) {
    Engine e;
    HeadlessDriver d(e);
    AnimationController* door = makeDoor(e);
    door->playOnShown = "Open";
    int ends = 0;
    door->onStateEnd.addListener([&](const OpArg&) { ++ends; });
    d.step();
    EXPECT_EQ(ends, 0);  // "Closed" has no length: nothing to arrive at
    door->setTrigger("DoorOpen");
    // The swing lasts 0.5 s: at 0.4 s it has not ended, at 0.6 s it has.
    d.runFor(0.4);
    EXPECT_EQ(ends, 0);
    d.runFor(0.2);
    EXPECT_EQ(ends, 1);
    d.runFor(1.0);
    EXPECT_EQ(ends, 1);

    door->object().hide();
    d.step();
    door->object().show();
    // Checked with no frame run since the show, so showing the object must itself start the state
    // and pose the leaf on its first key.
    EXPECT_EQ(door->currentState(), "Open");
    EXPECT_NEAR(yawDegrees(door->object().find("Leaf")), 0.0f, 0.01f);  // from the start again
    d.runFor(0.6);
    EXPECT_EQ(ends, 2);
}

TEST(AnimationController, IntegerParameterDrivesWalkAndADisabledControllerHoldsStill) {
    Engine e;
    HeadlessDriver d(e);
    SceneObject animal = e.createObject("Animal");
    auto* a = animal.addComponent<AnimationController>();
    AnimTrack bob{"", "position", {{0.0f, {0, 0, 0}}, {0.5f, {0, 1, 0}}, {1.0f, {0, 0, 0}}}};
    a->states = {{"Idle", {}, 0, false, 1}, {"Walk", {bob}, 0, true, 1}};
    a->transitions = {{"Idle", "Walk", "", "e_walk", 1, false}, {"Walk", "Idle", "", "e_walk", 0, false}};
    a->defaultState = "Idle";
    a->setEnabled(false);  // the animal stands frozen until its crossing starts
    d.step();

    // The value is kept while the controller is disabled: once enabled it reaches "Walk" without
    // being set again.
    a->setInteger("e_walk", 1);
    d.runFor(1.0);
    EXPECT_EQ(a->currentState(), "") << "disabled: not even its default state yet";
    EXPECT_EQ(animal.localPosition().y, 0.0f);

    a->setEnabled(true);
    d.runFor(1.25);  // a quarter into the second loop of the walk cycle
    EXPECT_EQ(a->currentState(), "Walk");
    // The cycle lasts 1 s, so 1.25 s falls about halfway up the second rise. A cycle that did not
    // loop would rest on its last key, at height 0.
    EXPECT_GT(animal.localPosition().y, 0.2f);

    a->setInteger("e_walk", 0);
    d.step(2);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_EQ(a->getInteger("never-set"), 0);
}

TEST(AnimationController, ADeadTriggerPlaysTheFallThenRests) {
    Engine e;
    HeadlessDriver d(e);
    SceneObject npc = e.createObject("Pedestrian");
    auto* a = npc.addComponent<AnimationController>();
    AnimTrack fall{"", "rotation", {{0.0f, {0, 0, 0}}, {0.4f, {90, 0, 0}}}};
    a->states = {{"Walk", {}, 0, true, 1}, {"Fall", {fall}, 0, false, 1}, {"Lie", {}, 0, false, 1}};
    // The second transition has no trigger or parameter; its last value makes it wait for the end
    // of "Fall".
    a->transitions = {{"*", "Fall", "Dead", "", 0, false}, {"Fall", "Lie", "", "", 0, true}};
    a->defaultState = "Walk";
    d.step();
    a->setTrigger("Dead");
    d.runFor(1.0);
    EXPECT_EQ(a->history(), (std::vector<std::string>{"Walk", "Fall", "Lie"}));
    // "Lie" has no tracks, so the body keeps the rotation that the fall left.
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(npc.localRotation())).x, 90.0f, 0.5f);
}

TEST(AnimationController, AWalkerSetsItsWalkParameterWhileItWalks) {
    Engine e;
    HeadlessDriver d(e);
    registerPathTypes(typeRegistry(e));
    SceneObject path = e.createObject("Path");
    e.createObject("W", path).setLocalPosition({0, 0, 1});
    SceneObject walker = e.createObject("Walker");
    auto* anim = walker.addComponent<AnimationController>();
    auto* f = walker.addComponent<PathFollower>();
    f->setPath(path.addComponent<WaypointPath>());
    f->animator = anim;
    f->walkParameter = "e_walk";
    f->startMoving();
    // Set by the call that starts the walk, before any frame has run.
    EXPECT_EQ(anim->getInteger("e_walk"), 1);
    ASSERT_TRUE(d.runUntil([&] { return !f->isMoving(); }, 5.0));
    EXPECT_EQ(anim->getInteger("e_walk"), 0);
}

}  // namespace
}  // namespace cl
