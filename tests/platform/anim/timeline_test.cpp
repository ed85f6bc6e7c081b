// Cinematic timelines: tracks that move a camera and actors, timed moments, the end signal and skip.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationController.h"
#include "platform/anim/Timeline.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"

namespace cl {
namespace {

class EndProbe : public Component {
    CL_COMPONENT(EndProbe)
public:
    int ends = 0;
    int cues = 0;
    void Done() { ++ends; }
    void Cue() { ++cues; }
};

// A short scene: a camera flies along x and turns, a wheelchair is shown between 0.5 s and 1.5 s,
// a cow starts walking at 1 s, a cue fires at 1.2 s, and a skip button is offered while it plays.
struct Scene {
    Engine e;
    HeadlessDriver d{e};
    SceneObject root, cam, prop, skipButton, cow;
    Timeline* t = nullptr;
    EndProbe* probe = nullptr;
    AnimationController* cowAnim = nullptr;

    Scene() {
        registerAnimTypes(typeRegistry(e));
        typeRegistry(e).add<EndProbe>("EndProbe").op("Done", &EndProbe::Done).op("Cue", &EndProbe::Cue);
        probe = e.createObject("Level").addComponent<EndProbe>();
        cam = e.createObject("CineCam");
        prop = e.createObject("Wheelchair");
        prop.hide();
        cow = e.createObject("Cow");
        cowAnim = cow.addComponent<AnimationController>();
        skipButton = e.createObject("Skip");
        skipButton.hide();
        root = e.createObject("Intro");
        root.hide();  // authored hidden; plays when shown
        t = root.addComponent<Timeline>();
        t->length = 2.0f;
        t->tracks = {{cam, "position", false, {{0.0f, {0, 0, 0}}, {2.0f, {10, 0, 0}}}},
                     {cam, "rotation", false, {{2.0f, {0, 90, 0}}, {0.0f, {0, 0, 0}}}}};  // keys out of order
        t->toggles = {{1.5f, prop, false}, {0.5f, prop, true}};
        t->parameters = {{1.0f, cowAnim, "e_walk", 1, ""}};
        t->cues = {{1.2f, {}}};
        t->cues[0].calls.add(probe, "EndProbe.Cue");
        t->skipControl = skipButton;
        t->onEnd.add(probe, "EndProbe.Done");
    }
    double since(double at) const { return e.time().time - at; }
};

float yaw(SceneObject o) { return glm::degrees(glm::eulerAngles(o.localRotation())).y; }

TEST(Timeline, PlaysWhenShownMovesItsTracksHappensItsMomentsAndEndsOnce) {
    Scene s;
    s.d.step();
    EXPECT_FALSE(s.t->playing());
    s.root.show();
    EXPECT_TRUE(s.t->playing());
    EXPECT_TRUE(s.skipButton.shownSelf());
    s.d.runFor(1.1);
    EXPECT_NEAR(s.cam.localPosition().x, 5.5f, 0.2f);
    EXPECT_NEAR(yaw(s.cam), 49.5f, 2.0f);
    EXPECT_TRUE(s.prop.shownSelf());  // shown at 0.5 s, hidden again at 1.5 s
    EXPECT_EQ(s.cowAnim->getInteger("e_walk"), 1);
    EXPECT_EQ(s.probe->cues, 0);
    s.d.runFor(1.4);
    EXPECT_FALSE(s.prop.shownSelf());
    EXPECT_NEAR(s.cam.localPosition().x, 10.0f, 1e-4f);
    EXPECT_EQ(s.probe->cues, 1);
    EXPECT_EQ(s.probe->ends, 1);
    EXPECT_FALSE(s.skipButton.shownSelf());
    s.d.runFor(3.0);
    EXPECT_EQ(s.probe->ends, 1);
    EXPECT_EQ(s.probe->cues, 1);
}

TEST(Timeline, SkippingRunsTheRestAtOnceAndTheEndStillGoesOutOnce) {
    struct Case {
        const char* name;
        std::vector<float> skipsAt;  // seconds after it was shown
        int cuesBeforeSkip;
    };
    const Case cases[] = {
        {"skip early", {0.3f}, 0},
        {"skip twice", {0.3f, 0.6f}, 0},
        {"skip after the cue", {1.3f}, 1},
        {"skip after its end", {2.5f}, 1},
        {"skip at once", {0.0f}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene s;
        s.d.step();
        s.root.show();
        double shownAt = s.e.time().time;
        for (float at : k.skipsAt) {
            s.d.runUntil([&] { return s.since(shownAt) >= at - 1e-6; }, 5.0);
            if (at == k.skipsAt.front()) EXPECT_EQ(s.probe->cues, k.cuesBeforeSkip);
            s.t->Skip();
            EXPECT_FALSE(s.t->playing());
            // The final state: camera at its last keys, prop hidden again, the cow walking, the cue made once.
            EXPECT_NEAR(s.cam.localPosition().x, 10.0f, 1e-4f);
            EXPECT_NEAR(yaw(s.cam), 90.0f, 0.01f);
            EXPECT_FALSE(s.prop.shownSelf());
            EXPECT_EQ(s.cowAnim->getInteger("e_walk"), 1);
            EXPECT_EQ(s.probe->cues, 1);
            EXPECT_FALSE(s.skipButton.shownSelf());
        }
        s.d.runFor(4.0);  // well past the natural end
        EXPECT_EQ(s.probe->ends, 1);
        EXPECT_EQ(s.probe->cues, 1);
    }
}

TEST(Timeline, HidingHaltsWithoutAnEndAndShowingAgainPlaysAfresh) {
    Scene s;
    s.d.step();
    s.root.show();
    s.d.runFor(1.0);
    s.root.hide();
    s.d.runFor(3.0);
    EXPECT_EQ(s.probe->ends, 0);
    s.root.show();
    EXPECT_NEAR(s.t->playTime(), 0.0f, 1e-6f);
    s.d.runFor(2.5);
    EXPECT_EQ(s.probe->ends, 1);
    EXPECT_EQ(s.probe->cues, 1);
}

TEST(Timeline, ATimelineThatHidesItselfInAMomentStopsThereEvenWhenSkipped) {
    for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "played");
        Scene s;
        s.t->toggles.push_back({1.1f, s.root, false});
        s.d.step();
        s.root.show();
        if (skipped) s.t->Skip();
        else s.d.runFor(3.0);
        EXPECT_FALSE(s.t->playing());
        EXPECT_EQ(s.probe->ends, 0);
        EXPECT_EQ(s.probe->cues, 0) << "the cue at 1.2 s comes after the timeline hid itself";
        EXPECT_EQ(s.cowAnim->getInteger("e_walk"), 1);
    }
}

TEST(Timeline, ZeroLengthEndsAtOnceAndGoneObjectsAreSkippedQuietly) {
    Scene s;
    s.t->length = 0.0f;
    s.e.destroy(s.prop);
    s.e.destroy(s.cow);
    s.d.step();
    s.root.show();
    s.t->Skip();
    s.d.runFor(0.5);
    EXPECT_EQ(s.probe->ends, 1);
    EXPECT_NEAR(s.cam.localPosition().x, 0.0f, 1e-4f) << "at time 0 the camera sits on its first key";
}

TEST(Timeline, ASmoothTrackPassesThroughEveryKeyOnACurve) {
    TimelineTrack straight{{}, "position", false, {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {10, 0, 10}}}};
    TimelineTrack smooth = straight;
    smooth.smooth = true;
    for (float t : {0.0f, 1.0f, 2.0f})
        EXPECT_NEAR(glm::distance(sampleTimelineTrack(smooth, t), sampleTimelineTrack(straight, t)), 0.0f, 1e-4f);
    // Halfway into the first leg a straight track stays on the x axis; the curve swings wide so
    // that it comes into the corner already heading round it, and out past it on the far side.
    EXPECT_NEAR(sampleTimelineTrack(straight, 0.5f).z, 0.0f, 1e-6f);
    EXPECT_LT(sampleTimelineTrack(smooth, 0.5f).z, -0.1f);
    EXPECT_GT(sampleTimelineTrack(smooth, 1.5f).x, 10.1f);
    EXPECT_EQ(sampleTimelineTrack(smooth, 5.0f), glm::vec3(10, 0, 10)) << "held after the last key";
}

}  // namespace
}  // namespace cl
