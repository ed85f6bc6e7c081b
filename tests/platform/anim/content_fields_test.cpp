// The component types of paths, animation, cinematics and audio as content files write them.
#include <gtest/gtest.h>

#include "platform/anim/AnimationController.h"
#include "platform/anim/Timeline.h"
#include "platform/audio/Audio.h"
#include "platform/content/Event.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/paths/WaypointPath.h"
#include "support/ImmediateContent.h"

namespace cl {
namespace {

// Adds a component of `type` to `object` with every field of `fields` read from JSON.
Component* load(test::ImmediateContext& ctx, SceneObject object, const char* type, const Json& fields) {
    // Types must be registered before this lookup, or the load fails here and returns null.
    const TypeInfo* info = typeRegistry(*ctx.engine).find(type);
    if (!info) {
        ADD_FAILURE() << "type not registered: " << type;
        return nullptr;
    }
    // The component gets its fields while still on its own and joins the object only afterwards,
    // so it is never attached half filled. The object then owns it.
    std::unique_ptr<Component> c = info->create();
    for (auto& [key, value] : fields.items()) {
        const FieldInfo* f = info->field(key);
        if (!f) {
            // An unknown field fails the test but does not stop the load, so one run reports every
            // misspelt key.
            ADD_FAILURE() << type << " has no field " << key;
            continue;
        }
        f->read(c.get(), value, ctx);
    }
    return object.addComponent(std::move(c));
}

TEST(ContentTypes, ADoorAWalkerAndATimelineReadFromContentAndWork) {
    Engine e;
    TypeRegistry& r = typeRegistry(e);
    registerPathTypes(r);
    registerAnimTypes(r);
    registerAudioTypes(r);
    HeadlessDriver d(e);
    installAudio(e).library().define("door", 0.5);
    test::ImmediateContext ctx(&e);

    SceneObject bus = e.createObject("Bus");
    e.createObject("Leaf", bus);
    SceneObject path = e.createObject("BoardingPath", bus);
    e.createObject("W0", path).setLocalPosition({0, 0, 1});
    load(ctx, path, "WaypointPath", Json::object());
    // A failed load gives null, which the cast passes on; the check after all the loads catches
    // it.
    auto* door = static_cast<AnimationController*>(load(ctx, bus, "AnimationController", Json::parse(R"({
        "defaultState": "Closed",
        "states": [ { "name": "Closed" },
                    { "name": "Open", "tracks": [ { "target": "Leaf", "property": "rotation",
                        "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.5, "value": [0, 80, 0] } ] } ] } ],
        "transitions": [ { "from": "*", "to": "Open", "trigger": "DoorOpen" } ] })")));
    auto* source = static_cast<AudioSource*>(load(ctx, bus, "AudioSource", Json::parse(R"({
        "clip": "audio:door", "volume": 0.5, "loop": false, "playOnShown": false })")));

    SceneObject walkerObj = e.createObject("Passenger");
    auto* walker = static_cast<PathFollower*>(load(ctx, walkerObj, "PathFollower", Json::parse(R"({
        "path": "/Bus/BoardingPath", "speed": 4, "turnSpeed": 0, "faceMovement": true, "startOnShown": false,
        "animator": null, "walkParameter": "",
        "onWalkEnd": [ { "target": "/Bus", "call": "AudioSource.PlayOneShot", "arg": "door" },
                       { "target": "/Bus", "call": "AnimationController.SetTrigger", "arg": "DoorOpen" } ] })")));

    // The objects that the timeline names by path, the camera, the bus and the passenger, all
    // exist before its JSON is read.
    SceneObject cam = e.createObject("Cam");
    SceneObject intro = e.createObject("Intro");
    // Hidden before the timeline is added, so that playing on shown begins at the show below and
    // the times count from there.
    intro.hide();
    auto* cine = static_cast<Timeline*>(load(ctx, intro, "Timeline", Json::parse(R"({
        "length": 1, "playOnShown": true,
        "tracks": [ { "object": "/Cam", "property": "position", "smooth": true,
                      "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 4, 0] } ] } ],
        "toggles": [ { "time": 0.5, "object": "/Bus", "shown": false } ],
        "parameters": [ { "time": 0.2, "animator": "/Bus", "trigger": "DoorOpen" } ],
        "cues": [ { "time": 0.3, "calls": [ { "target": "/Bus", "call": "AudioSource.PlayOneShot", "arg": "door" } ] } ],
        "skipControl": null,
        "onEnd": [ { "target": "/Passenger", "call": "PathFollower.StartMoving" } ] })")));
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
    ASSERT_TRUE(door && source && walker && cine);
    EXPECT_EQ(source->clip.name, "door");

    // The intro opens the door, knocks, hides the bus halfway, and its end sends the walker off.
    intro.show();
    // At 0.4 s the trigger at 0.2 s and the cue at 0.3 s have happened, but the toggle at 0.5 s
    // has not.
    d.runFor(0.4);
    EXPECT_EQ(door->currentState(), "Open");
    EXPECT_EQ(e.service<AudioSystem>().playCount("door"), 1);
    d.runFor(0.7);
    EXPECT_NEAR(cam.localPosition().y, 4.0f, 1e-4f);
    EXPECT_FALSE(bus.shownSelf());
    // The timeline ends at 1 s and about 1.1 s have passed. The waypoint is 1 unit away at speed
    // 4, a walk of 0.25 s, so the passenger is still on the way.
    EXPECT_TRUE(walker->isMoving());
    // The bus was hidden about 0.3 s into the door's 0.5 s swing. It is shown again before the
    // passenger arrives, whose arrival plays the sound and sets the door trigger on it.
    bus.show();
    ASSERT_TRUE(d.runUntil([&] { return !walker->isMoving(); }, 5.0));
    // Leaves time for a whole swing after the arrival, so the leaf can reach its last key at 80
    // degrees.
    d.runFor(1.0);
    // One play comes from the cue and one from the end of the walk.
    EXPECT_EQ(e.service<AudioSystem>().playCount("door"), 2);
    EXPECT_EQ(door->currentState(), "Open");
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(bus.find("Leaf").localRotation())).y, 80.0f, 0.01f);
}

}  // namespace
}  // namespace cl
