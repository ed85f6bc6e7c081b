// The bus's other triggers: camera zones, hold-ups, failure zones, pedestrians, cinematic points.
#include <gtest/gtest.h>

#include "LevelGame.h"

namespace cl::test {
namespace {

TEST(CameraZones, SwitchTheBusCameraOnEveryEntryAndExit) {
    struct Zone {
        glm::vec3 place;
        const char* cam;
    };
    for (Zone z : {Zone{where::sideZone, "/Bus0/SideCam"}, Zone{where::frontZone, "/Bus0/FrontCam"}}) {
        SCOPED_TRACE(z.cam);
        LevelGame g;
        // The second pass shows that camera zones work again after an exit, unlike the one-shot
        // triggers tested below.
        for (int pass = 0; pass < 2; ++pass) {
            g.driveTo(z.place);
            EXPECT_TRUE(g.shown(z.cam));
            EXPECT_FALSE(g.drivingCameraOn());
            g.driveAway();
            EXPECT_FALSE(g.shown(z.cam));
            EXPECT_TRUE(g.drivingCameraOn());
        }
    }
}

// Both kinds run 9.05 s in all, just past the nine-second hold: the animal case as 1.05 s to see
// its cue and then 8.0 s, the pedestrian case in one go.
TEST(HoldUps, HoldTheBusNineSecondsWhileTheCrossingPlays) {
    for (bool animal : {true, false}) {
        SCOPED_TRACE(animal ? "animal" : "pedestrian");
        LevelGame g;
        SceneObject zone = g.find(g.level() + (animal ? "/AnimalZone" : "/CharZone"));
        g.driveTo(animal ? where::animalWalk : where::charWalk);
        // The tag is dropped on the first entry, and that is what the one-shot check at the end
        // builds on.
        EXPECT_EQ(zone.tag(), "Untagged");
        EXPECT_TRUE(g.busHeld());
        EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
        EXPECT_TRUE(g.shown("/Bus0/FrontCam"));
        EXPECT_FALSE(g.drivingCameraOn());
        auto* animAnim = g.find(g.level() + "/Animal").getComponent<AnimationController>();
        if (animal) {
            EXPECT_FALSE(animAnim->enabled());  // frozen until its cue
            g.driver.runFor(1.05);
            EXPECT_TRUE(animAnim->enabled());
            EXPECT_EQ(animAnim->getInteger("e_walk"), 1);
        } else {
            EXPECT_TRUE(g.find(g.level() + "/Walker").getComponent<PathFollower>()->isMoving());
        }
        g.driver.runFor(animal ? 8.0 : 9.05);
        EXPECT_FALSE(g.busHeld());
        EXPECT_TRUE(g.shown("/Canvas/AllControlls"));
        EXPECT_FALSE(g.shown("/Bus0/FrontCam"));
        EXPECT_TRUE(g.drivingCameraOn());
        if (animal) {
            EXPECT_EQ(animAnim->getInteger("e_walk"), 1);  // stops half a second after the release
            // The walk ends near 9.5 s and this brings the total to 9.65 s. Release and walk end
            // are separate events, so one must not be taken as the sign of the other.
            g.driver.runFor(0.6);
            EXPECT_EQ(animAnim->getInteger("e_walk"), 0);
            EXPECT_EQ(g.engine.service<AudioSystem>().playCount("growl"), 1);
        }
        // One-shot: driving through again does nothing.
        g.driveAway();
        g.driveTo(animal ? where::animalWalk : where::charWalk);
        EXPECT_FALSE(g.busHeld());
    }
}

TEST(FailureZone, FailsTheLevelAtOnceAndKeepsTheBusHeld) {
    // Without the results scene the failed level can still be examined three seconds later, to
    // show that nothing releases the bus.
    LevelGame g({.levelIndex = 2, .resultsScene = false});
    SceneObject zone = g.find(g.level() + "/FailZone");
    // Places the bus directly and runs until the level has ended, so the checks below follow the
    // failure as closely as possible.
    g.bus().setPosition(where::failZone + glm::vec3(0.0f, 0.3f, 0.0f));
    ASSERT_TRUE(g.driver.runUntil([&] { return g.gp()->levelEnded(); }, 1.0));
    EXPECT_EQ(zone.tag(), "Untagged");
    EXPECT_FALSE(zone.getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(g.busHeld());
    EXPECT_EQ(g.store().ReadString("GameOver"), "LevelFailed");
    // The key must match the recorded spelling exactly; its last part is the level index.
    EXPECT_EQ(g.eventCount("leve_fail_2"), 1);
    g.driver.runFor(3.0);
    EXPECT_TRUE(g.busHeld());
}

TEST(Pedestrians, AHitPedestrianIsThrownTowardsTheBusAndRemovedLater) {
    LevelGame g;
    SceneObject npc = g.find(g.level() + "/Pedestrian");
    // The bus stands at a smaller z than the pedestrian, so a throw towards it means a negative z
    // velocity.
    g.bus().setPosition(where::pedestrian + glm::vec3(0.0f, 0.3f, -6.0f));  // touching from behind
    ASSERT_TRUE(g.driver.runUntil([&] { return npc.tag() == "Untagged"; }, 1.0));
    EXPECT_FALSE(g.busHeld());
    EXPECT_EQ(g.engine.service<AudioSystem>().playCount("scream"), 1);
    auto* anim = npc.getComponent<AnimationController>();
    // The hit is noticed through the tag; one more step lets the animation reach its new state and
    // the body its velocity.
    g.driver.step(1);
    EXPECT_EQ(anim->currentState(), "Dead");
    EXPECT_LT(npc.getComponent<RigidBody>()->velocity().z, 0.0f);  // towards the bus
    // Removal comes about three seconds after the hit: the pedestrian is still there at 2.8 s and
    // gone at 3.1 s.
    g.driver.runFor(2.8);
    EXPECT_TRUE(npc.alive());
    g.driver.runFor(0.3);
    EXPECT_FALSE(npc.alive());
    // Hitting a pedestrian does not end the level, in contrast to a failure zone.
    EXPECT_EQ(g.resultsLoads, 0);
}

TEST(CinematicPoints, HoldTheBusUntilTheCinematicEnds) {
    for (bool wheel : {false, true}) {
        SCOPED_TRACE(wheel ? "wheelchair" : "construction work");
        LevelGame g;
        SceneObject point = g.find(g.level() + (wheel ? "/WheelPoint" : "/ConsPoint"));
        SceneObject cinematic = g.find(g.level() + (wheel ? "/WheelCinematic" : "/ConsCinematic"));
        if (wheel) {
            EXPECT_TRUE(g.shown(g.level() + "/WheelDummy"));
        }
        g.driveTo(wheel ? where::wheelChair : where::consWork);
        EXPECT_EQ(point.tag(), "Untagged");
        EXPECT_TRUE(cinematic.shownSelf());
        EXPECT_TRUE(g.busHeld());
        EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
        // The driving camera stays on here, whereas a hold-up switches to the front camera.
        EXPECT_TRUE(g.drivingCameraOn());
        if (wheel) {
            EXPECT_FALSE(g.shown(g.level() + "/WheelDummy"));
        }
        // No timer ends this hold. The bus waits until the done signal arrives, so a cinematic
        // that never sent it would leave the bus held.
        g.driver.runFor(5.0);
        EXPECT_TRUE(g.busHeld());
        // The two components are different types; the cast to their common base gives the
        // conditional one pointer type, and both take the same end signal.
        auto* behaviour = wheel ? static_cast<CinematicPointBase*>(point.getComponent<WheelCinematics>())
                                : point.getComponent<ConstructionWork>();
        behaviour->WheelChairCinematicsDone_();  // the cinematic's end signal
        EXPECT_FALSE(g.busHeld());
        EXPECT_FALSE(cinematic.shownSelf());
        EXPECT_TRUE(g.shown("/Canvas/AllControlls"));
    }
}

}  // namespace
}  // namespace cl::test
