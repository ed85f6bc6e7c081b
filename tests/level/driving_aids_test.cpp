// Driving aids: engine start, control scheme, camera views, indicators, horn, reset.
#include <gtest/gtest.h>

#include "level/BusCameraView.h"

#include "LevelGame.h"

namespace cl::test {
namespace {

TEST(EngineStart, ShowsTheControlsShakesTheCameraAndShowsTheHelpOnlyTheFirstTime) {
    LevelGame g;
    auto* shake = g.find("/CameraRig/Pivot/Cam").getComponent<CameraShake>();
    g.engine.service<AudioSystem>().setMasterVolume(0.2f);
    g.gp()->StartEngineClick();
    for (const char* l : {"A", "B", "C", "D", "E", "F", "G"})
        EXPECT_TRUE(log::contains(std::string("Start Engine : ") + l)) << l;
    EXPECT_EQ(g.engine.service<AudioSystem>().masterVolume(), 1.0f);
    EXPECT_TRUE(g.shown("/Canvas/AllControlls"));
    EXPECT_TRUE(g.shown("/Canvas/DemoPanel"));
    EXPECT_EQ(g.store().ReadInt("Demo"), 1);
    EXPECT_TRUE(shake->enabled());
    g.driver.runFor(0.25);
    EXPECT_NE(g.find("/CameraRig/Pivot/Cam").localPosition(), shake->originalPosition());
    g.driver.runFor(1.3);
    EXPECT_FALSE(shake->enabled());
    auto& played = g.engine.service<AudioSystem>().played();
    ASSERT_FALSE(played.empty());
    EXPECT_TRUE(played.back().clip == "gp-a" || played.back().clip == "gp-b");

    // A later engine start, in the same or any later level, shows no help.
    g.gp()->DemoPanel.hide();
    log::clearRecent();
    g.gp()->StartEngineClick();
    EXPECT_FALSE(g.shown("/Canvas/DemoPanel"));
    EXPECT_FALSE(log::contains("Start Engine : F"));
}

struct SchemeCase {
    int stored;
    ControlScheme atStart;
    ControlScheme afterPress;
    int storedAfterPress;
};

// The level starts with the scheme the player chose and leaves the key alone; the switch goes to
// the other scheme and keeps that as the choice. A stored value that names no scheme leaves the
// package's scheme at start, and the switch still goes to the other one.
TEST(ControlScheme, TheLevelStartsWithTheStoredChoiceAndTheSwitchStoresTheNewOne) {
    const SchemeCase cases[] = {
        {1, ControlScheme::SteeringWheel, ControlScheme::TouchButtons, 0},
        {0, ControlScheme::TouchButtons, ControlScheme::SteeringWheel, 1},
        {2, ControlScheme::TouchButtons, ControlScheme::SteeringWheel, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        LevelGame g({.controlIndex = c.stored});
        EXPECT_EQ(g.vehicles().controlScheme(), c.atStart);
        EXPECT_EQ(g.store().ReadInt("ControlIndex"), c.stored);
        EXPECT_EQ(g.engine.service<AudioSystem>().playCount("click"), 0);
        g.gp()->SwitchControlls();
        EXPECT_EQ(g.vehicles().controlScheme(), c.afterPress);
        EXPECT_EQ(g.store().ReadInt("ControlIndex"), c.storedAfterPress);
        EXPECT_EQ(g.engine.service<AudioSystem>().playCount("click"), 1);
    }
}

struct ViewCase {
    int vehicle;
    float distance, height;  // view 1
};

TEST(CameraViews, CycleThroughTheBusViewAndTwoFixedOnes) {
    const ViewCase cases[] = {{0, 16.0f, 4.0f}, {1, 16.1f, 3.84f}, {2, 17.7f, 3.5f}, {3, 10.0f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vehicle);
        LevelGame g({.vehicle = c.vehicle});
        auto* rig = g.gp()->DriveCamera.getComponent<DrivingCameraRig>();
        auto view = [&] { return std::pair(rig->thirdPersonDistance, rig->thirdPersonHeight); };
        EXPECT_EQ(g.gp()->cameraPosition, 2);
        EXPECT_EQ(view(), std::pair(c.distance, c.height));
        g.gp()->switchCameraFunction();
        EXPECT_EQ(view(), std::pair(-7.0f, 2.5f));
        // The driver's view sits at the front, ahead of the bus's centre, and looks down the road.
        rig->snap();
        SceneObject cam = g.gp()->DriveCamera;
        glm::vec3 rel = cam.position() - g.bus().position();
        EXPECT_GT(glm::dot(rel, g.bus().forward()), 3.0f);
        EXPECT_GT(glm::dot(cam.forward(), g.bus().forward()), 0.9f);
        g.gp()->switchCameraFunction();
        EXPECT_EQ(view(), std::pair(17.0f, 6.0f));
        g.gp()->switchCameraFunction();
        EXPECT_EQ(view(), c.vehicle == 3 ? std::pair(17.0f, 6.0f) : std::pair(c.distance, c.height));
        EXPECT_EQ(g.gp()->cameraPosition, 2);
        EXPECT_EQ(g.gp()->CameraTarget, g.gp()->DriveCamera);
    }
}

// A bus that carries its own first view (as the content's buses do) gets it, wherever it stands
// in Vehicles; the table above is only the default of the first three.
TEST(CameraViews, ABusWithItsOwnFirstViewGetsIt) {
    for (int vehicle : {0, 3}) {
        SCOPED_TRACE(vehicle);
        LevelGame g({.vehicle = vehicle});
        auto* own = g.bus().addComponent<BusCameraView>();
        own->thirdPersonDistance = 12.5f;
        own->thirdPersonHeight = 3.0f;
        auto* rig = g.gp()->DriveCamera.getComponent<DrivingCameraRig>();
        g.gp()->cameraPosition = 1;
        g.gp()->switchCameraFunction();
        EXPECT_EQ(std::pair(rig->thirdPersonDistance, rig->thirdPersonHeight), std::pair(12.5f, 3.0f));
        EXPECT_EQ(g.gp()->cameraPosition, 2);
    }
}

TEST(Indicators, FollowTheSteeringThreeSecondsLate) {
    LevelGame g;
    auto* bus = g.bus().getComponent<VehicleController>();
    ASSERT_EQ(g.vehicles().playerVehicle(), bus);
    VehicleInput in;
    in.steer = 0.6f;
    bus->drive(in);
    g.driver.runFor(2.9);
    EXPECT_EQ(bus->indicator(), IndicatorState::Off);
    g.driver.runFor(0.2);
    EXPECT_EQ(bus->indicator(), IndicatorState::Right);
    in.steer = -0.5f;  // exactly half counts as straight
    bus->drive(in);
    g.driver.runFor(2.9);
    EXPECT_EQ(bus->indicator(), IndicatorState::Right);
    g.driver.runFor(0.2);
    EXPECT_EQ(bus->indicator(), IndicatorState::Off);
    in.steer = -0.9f;
    bus->drive(in);
    g.driver.runFor(3.1);
    EXPECT_EQ(bus->indicator(), IndicatorState::Left);
}

TEST(Horn, PlaysWhileHeldAndAOneClipHornRepeatsThatClip) {
    LevelGame g;
    g.gp()->BusHorn = {AudioClip{"only"}};
    for (int i = 0; i < 3; ++i) {
        g.gp()->OnPointerDown();
        EXPECT_TRUE(g.gp()->HornSound->isPlaying() || g.gp()->HornSound->clip.name == "only");
        g.gp()->OnPointerUp();
        EXPECT_FALSE(g.gp()->HornSound->isPlaying());
    }
    EXPECT_EQ(g.engine.service<AudioSystem>().playCount("only"), 3);
    g.gp()->BusHorn.clear();
    g.gp()->OnPointerDown();  // no clips: logged, nothing played
    EXPECT_TRUE(log::contains("BusHorn is empty"));
}

TEST(Reset, HoldsTheBusThreeSecondsThenLiftsItByTheOffset) {
    LevelGame g;
    g.driver.runFor(1.0);  // settled on the ground
    g.gp()->ResetObjectPosition();
    glm::vec3 before = g.bus().position();
    EXPECT_TRUE(g.busHeld());
    EXPECT_TRUE(g.shown("/Canvas/FakeLoading_"));
    EXPECT_EQ(g.house().counters().interstitialRequests, 1);
    EXPECT_EQ(g.eventCount("level_pause_0"), 1);
    g.driver.runFor(2.9);
    EXPECT_TRUE(g.busHeld());
    ASSERT_TRUE(g.driver.runUntil([&] { return !g.shown("/Canvas/FakeLoading_"); }, 0.5));
    glm::vec3 moved = g.bus().position() - before;
    EXPECT_NEAR(moved.x, 0.1f, 1e-3f);
    EXPECT_NEAR(moved.y, 0.1f, 1e-3f);
    EXPECT_NEAR(moved.z, 0.1f, 1e-3f);
    EXPECT_EQ(g.gp()->lastResetStart(), before);
    EXPECT_FALSE(g.busHeld());
    EXPECT_FALSE(g.shown("/Canvas/ResetBtn_pnl_"));
    g.gp()->Activate_Reset_pnl_(true);
    EXPECT_TRUE(g.shown("/Canvas/ResetBtn_pnl_"));
}

}  // namespace
}  // namespace cl::test
