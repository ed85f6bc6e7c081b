// The bus drives like a bus: pulls away slowly, stops, steers, obeys its engine and fuel, and
// does the same thing every time for the same inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BusScene.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/vehicle/DrivingCameraRig.h"

namespace cl {
namespace {

using test::BusScene;

// Starts each test with a bus at rest on flat ground, facing +z. The half second in SetUp lets it
// drop from its starting height of 0.1, so that movement does not disturb later measurements.
struct Drive : ::testing::Test, BusScene {
    SceneObject b;
    void SetUp() override {
        ground();
        b = bus();
        driver.runFor(0.5);  // settle on the springs
    }
    VehicleController& v() { return controller(b); }
};

TEST_F(Drive, FullThrottlePullsAwayLikeABusAndBrakingStopsIt) {
    hold(1, 0, 0, 10.0);
    float at10 = v().speedKmh();
    EXPECT_GE(at10, 40.0f);
    EXPECT_LE(at10, 90.0f);
    EXPECT_NEAR(b.position().x, 0.0f, 0.5f) << "straight on";

    // Reaching 50 km/h takes the 12-20 s of a loaded city bus.
    double t = 10.0;
    // Carries on from the 10 seconds already driven, one frame at a time. A bus that was past 50
    // km/h by then leaves t at 10 and fails the lower bound, and the cap of 30 ends the loop for
    // one that never gets there.
    while (v().speedKmh() < 50.0f && t < 30.0) {
        driver.step(1);
        t += driver.frameSeconds();
    }
    EXPECT_GE(t, 12.0);
    EXPECT_LE(t, 20.0);

    float z0 = b.position().z;
    vehicles.input().throttle = 0;
    vehicles.input().brake = 1;
    // Fatal on timeout, because the distance below means nothing unless the bus has really
    // stopped.
    ASSERT_TRUE(driver.runUntil([&] { return v().speedKmh() < 0.5f; }, 10.0));
    EXPECT_NEAR(b.position().z - z0, 25.0f, 5.0f) << "stopping distance from 50 km/h";

    // Held on: it backs off slowly, never faster than its reverse limit.
    hold(0, 1, 0, 8.0);
    // Backing shows as gear -1 and a negative speed, so the limit of about 16 km/h is checked as a
    // lower bound.
    EXPECT_EQ(v().gear(), -1);
    EXPECT_LT(v().speedKmh(), -5.0f);
    EXPECT_GT(v().speedKmh(), -16.0f);
}

TEST_F(Drive, TopSpeedIsGoverned) {
    // Long enough for the speed to level off, so the range below tests the limit and not the
    // acceleration.
    hold(1, 0, 0, 70.0);
    EXPECT_GT(v().speedKmh(), 78.0f);
    EXPECT_LE(v().speedKmh(), 86.0f);
}

// Negative steering turns to the left (towards −x for a bus facing +z), positive to the right.
TEST_F(Drive, SteeringTurnsTheWayItsSignSays) {
    // Gathers speed first, since a standing bus would not move sideways however far its wheels are
    // turned.
    hold(1, 0, 0, 4.0);
    float x0 = b.position().x;
    hold(0.5f, 0, -1, 4.0);
    EXPECT_LT(b.position().x, x0 - 2.0f) << "left";
    EXPECT_LT(v().steerInput(), -0.99f);
    EXPECT_LT(v().steerAngle(), 0.0f);

    // Twice as long as the left turn, because the bus must first undo its leftward heading before
    // it can point right.
    hold(0.5f, 0, 1, 8.0);
    EXPECT_GT(v().steerInput(), 0.99f);
    glm::vec3 f = b.forward();
    EXPECT_GT(f.x, 0.2f) << "heading swung round to the right";
}

TEST_F(Drive, SteeringNarrowsAndSlowsWithSpeed) {
    hold(0, 0, 1, 3.0);
    // At a standstill the full steering angle is available, which makes it the yardstick for the
    // angle at speed.
    float parked = v().steerAngle();
    EXPECT_NEAR(parked, v().maxSteerAngle, 0.5f);
    // Brings the wheels back to centre, so the run-up is straight and the second steering input
    // starts from zero.
    hold(0, 0, 0, 3.0);
    hold(1, 0, 0, 25.0);  // about 60 km/h
    hold(1, 0, 1, 3.0);
    EXPECT_LT(v().steerAngle(), parked * 0.6f);
}

TEST_F(Drive, WithTheEngineStoppedThrottleDoesNothingUntilItIsStarted) {
    v().stopEngine();
    hold(1, 0, 0, 5.0);
    // Five seconds of full throttle may move the bus by no more than 5 cm while the engine is off.
    EXPECT_NEAR(b.position().z, 0.0f, 0.05f);
    EXPECT_EQ(v().engineRpm(), 0.0f);

    // The package's own start key, then the bindable operation on the on-screen controls.
    engine.input().setKey(Key::E, true);
    // The key is kept down over whole frames, because input is only acted on when a frame runs.
    driver.step(2);
    engine.input().setKey(Key::E, false);
    EXPECT_TRUE(v().isEngineRunning());
    v().stopEngine();
    SceneObject ui = engine.createObject("Controls");
    auto* controls = ui.addComponent<VehicleControls>();
    const OpInfo* op = nullptr;
    // Registers the types before the lookup, since find returns a pointer that is used straight
    // away to reach the operation.
    registerVehicleTypes(typeRegistry(engine));
    op = typeRegistry(engine).find("VehicleControls")->op("StartEngine");
    ASSERT_NE(op, nullptr);
    // The controls sit on an object of their own and are given no reference to the bus, yet the
    // operation has to start the bus's engine.
    op->call(*controls, {});
    EXPECT_TRUE(v().isEngineRunning());
    hold(1, 0, 0, 3.0);
    EXPECT_GT(b.position().z, 2.0f);
}

TEST_F(Drive, AnEmptyTankCutsTheThrottle) {
    // At 0.5 litres per 1000 revolutions, 0.02 litres lasts for 40 revolutions, so the tank runs
    // dry well within the time limit.
    v().fuel = 0.02f;
    v().fuelConsumption = 0.5f;  // litres per 1000 revolutions: a few seconds of driving
    hold(1, 0, 0, 3.0);
    EXPECT_FLOAT_EQ(v().fuel, 0.02f) << "consumption is off until the level switches it on";
    v().setFuelConsumption(true);
    ASSERT_TRUE(driver.runUntil([&] { return v().fuelLeft() <= 0.0f; }, 30.0));
    // One more frame lets the throttle be worked out anew with the tank already empty.
    driver.step(1);
    EXPECT_EQ(v().throttleApplied(), 0.0f);
    float speed = v().speedKmh();
    driver.runFor(3.0);
    EXPECT_LT(v().speedKmh(), speed) << "coasting, not driving";
    EXPECT_EQ(v().fuelLeft(), 0.0f);
}

TEST_F(Drive, HoldingTheBodyKinematicHoldsTheBusUnderThrottle) {
    hold(1, 0, 0, 3.0);
    auto* rb = b.getComponent<RigidBody>();
    rb->setKinematic(true);
    glm::vec3 at = b.position();
    hold(1, 0, 0, 3.0);
    // Compared exactly and not within a tolerance: a kinematic body must not creep at all under
    // full throttle.
    EXPECT_EQ(b.position(), at);
    rb->setKinematic(false);
    // The throttle is released and the time kept short, so any movement found would come from the
    // change back and not from driving.
    hold(0, 0, 0, 0.1);
    EXPECT_LT(glm::length(b.position() - at), 0.1f) << "released without a jump";
}

// Each run builds its own engine, ground and bus, so nothing carries over and the inputs are the
// only thing the two runs have in common.
TEST(DriveRepeat, TheSameInputScriptGivesTheSamePositionsFrameByFrame) {
    auto run = [] {
        BusScene s;
        s.ground();
        SceneObject b = s.bus();
        std::vector<glm::vec3> track;
        for (int f = 0; f < 900; ++f) {
            // Full throttle until frame 499, coasting from 500 to 699, then braking to the end,
            // while the steering swings from side to side. This takes the bus through driving,
            // rolling and stopping in one script.
            s.vehicles.input().throttle = f < 500 ? 1.0f : 0.0f;
            s.vehicles.input().brake = f >= 700 ? 1.0f : 0.0f;
            s.vehicles.input().steer = std::sin(f * 0.01f);
            s.driver.step(1);
            track.push_back(b.position());
        }
        return track;
    };
    std::vector<glm::vec3> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    // Positions are compared exactly, and the fatal check stops at the first frame that differs,
    // which is where the runs parted.
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i;
    // Two runs in which the bus never moved would also match, so the script must cover real
    // ground.
    EXPECT_GT(glm::length(a.back() - a.front()), 20.0f);
}

TEST_F(Drive, IndicatorLampsBlinkOnTheirSide) {
    SceneObject left = engine.createObject("Left", b), right = engine.createObject("Right", b);
    v().leftIndicatorLamps = {left};
    v().rightIndicatorLamps = {right};
    // The interval is one half of the blink: lit at first, dark after 0.5 s and lit again after 1
    // s.
    v().indicatorBlinkInterval = 0.5f;
    driver.step(1);
    EXPECT_FALSE(left.shownSelf());
    EXPECT_FALSE(right.shownSelf());

    v().setIndicator(IndicatorState::Right);
    // Lamps are switched when a frame runs, so each change of indicator is followed by a step
    // before they are checked.
    driver.step(1);
    EXPECT_TRUE(right.shownSelf());
    EXPECT_FALSE(left.shownSelf());
    driver.runFor(0.5);
    EXPECT_FALSE(right.shownSelf()) << "the dark half of the blink";
    driver.runFor(0.5);
    EXPECT_TRUE(right.shownSelf());

    // Index 2 stands for Left. Changing straight from Right must also put out the lamps on the
    // other side.
    v().setIndicatorIndex(2);
    driver.step(1);
    EXPECT_EQ(v().indicator(), IndicatorState::Left);
    EXPECT_TRUE(left.shownSelf());
    EXPECT_FALSE(right.shownSelf());
    v().setIndicatorIndex(7);  // not a state: logged, nothing changes
    EXPECT_EQ(v().indicator(), IndicatorState::Left);
    v().setIndicator(IndicatorState::Off);
    driver.step(1);
    EXPECT_FALSE(left.shownSelf());
}

TEST_F(Drive, BrakeLampsShowWhileTheBrakesAreOn) {
    SceneObject lamps = engine.createObject("BrakeLights", b);
    v().brakeLamps = {lamps};
    hold(1, 0, 0, 2.0);
    EXPECT_FALSE(lamps.shownSelf());
    // After two seconds of throttle the bus is still rolling forwards, so the brake pedal really
    // brakes during this short hold.
    hold(0, 1, 0, 0.2);
    EXPECT_TRUE(lamps.shownSelf());
    hold(0, 0, 0, 0.2);
    EXPECT_FALSE(lamps.shownSelf());
    // Held at a standstill the brake pedal backs the bus: it drives, it does not brake; the
    // throttle then brakes the backing bus.
    hold(0, 1, 0, 6.0);
    // Fatal, because the lamp checks that follow only mean something while the bus is moving
    // backwards.
    ASSERT_LT(v().speedKmh(), -1.0f);
    EXPECT_FALSE(lamps.shownSelf());
    hold(1, 0, 0, 0.1);
    EXPECT_TRUE(lamps.shownSelf());
}

TEST_F(Drive, ThePlayerVehicleIsTheShownOneAndTheSchemeOutlivesTheScene) {
    // The newly built coach takes over as player vehicle from the bus that was there first.
    SceneObject other = bus("Coach", {20, 0.1f, 0});
    EXPECT_EQ(vehicles.playerVehicle(), &controller(other));
    other.hide();
    // The bus is still shown, but it does not step back in by itself. It becomes the player
    // vehicle only after being hidden and shown again.
    EXPECT_EQ(vehicles.playerVehicle(), nullptr);
    b.hide();
    b.show();
    EXPECT_EQ(vehicles.playerVehicle(), &v());

    vehicles.setControlScheme(ControlScheme::SteeringWheel);
    vehicles.input().throttle = 1;
    // An empty scene is enough: what matters is that loading it ends the old one. The chosen
    // scheme is kept as a setting, while the pedal value is reset to zero.
    engine.scenes().registerScene("Next", [](Engine&) {});
    ASSERT_TRUE(engine.scenes().load("Next"));
    driver.step(3);
    EXPECT_EQ(vehicles.controlScheme(), ControlScheme::SteeringWheel);
    EXPECT_EQ(vehicles.input().throttle, 0.0f) << "the old scene's pedals are let go";
}

TEST_F(Drive, TheSteeringWheelSchemeSteersDirectlyAndButtonsEaseIn) {
    vehicles.setControlScheme(ControlScheme::TouchButtons);
    hold(0, 0, 1, 0.1);
    // With buttons, full steering held for 0.1 s has not yet reached half. The wheel scheme below
    // takes on 0.6 exactly in half that time.
    EXPECT_LT(v().steerInput(), 0.5f);
    // Lets the steering return to centre before the scheme changes, so the value checked next
    // comes from the wheel alone.
    hold(0, 0, 0, 1.0);
    vehicles.setControlScheme(ControlScheme::SteeringWheel);
    hold(0, 0, 0.6f, 0.05);
    EXPECT_FLOAT_EQ(v().steerInput(), 0.6f);
}

TEST_F(Drive, TheCameraRigFollowsAtTheDistanceAndHeightTheGameSets) {
    SceneObject cam = engine.createObject("DriveCamera");
    auto* rig = cam.addComponent<DrivingCameraRig>();
    // One frame is enough to put a new camera in place, 16 behind and 4 above the bus. Later
    // changes of distance are eased instead.
    driver.step(1);
    EXPECT_EQ(vehicles.activePlayerCamera(), cam);
    EXPECT_NEAR(cam.position().z, b.position().z - 16.0f, 0.2f);
    EXPECT_NEAR(cam.position().y, b.position().y + 4.0f, 0.2f);
    glm::vec3 look = cam.forward();
    EXPECT_GT(look.z, 0.9f) << "looking along the bus";

    rig->thirdPersonDistance = 17;
    rig->thirdPersonHeight = 6;
    driver.step(1);
    // The distance has just grown from 16 to 17, so after a single frame the camera must still be
    // nearer than 17.
    EXPECT_GT(cam.position().z, b.position().z - 17.0f) << "eases towards the new view";
    driver.runFor(2.0);
    EXPECT_NEAR(cam.position().z, b.position().z - 17.0f, 0.1f);
    EXPECT_NEAR(cam.position().y, b.position().y + 6.0f, 0.1f);

    hold(1, 0, 0, 5.0);
    // The wider tolerance of 4 leaves room for the camera to trail while the bus pulls away.
    EXPECT_NEAR(cam.position().z, b.position().z - 17.0f, 4.0f) << "keeps up with the bus";

    vehicles.activePlayerCamera().hide();
    EXPECT_EQ(vehicles.activePlayerCamera(), cam) << "still the camera the game shows again";
    vehicles.activePlayerCamera().show();
    engine.destroy(cam);
    driver.step(1);
    // Hiding keeps the camera on record, but destroying it must clear it, so the handle returned
    // is no longer alive.
    EXPECT_FALSE(vehicles.activePlayerCamera().alive());
}

// Content refers to these types, fields and operations by string, so renaming one would break
// existing content even though the code still builds.
TEST(VehicleTypes, BusSettingsAreDesignerFields) {
    TypeRegistry r;
    registerVehicleTypes(r);
    const TypeInfo* v = r.find("VehicleController");
    ASSERT_NE(v, nullptr);
    for (const char* f : {"axles", "wheelRadius", "mass", "enginePower", "brakeForce", "fuelCapacity",
                          "fuelConsumption", "useFuelConsumption", "leftIndicatorLamps", "maxSpeed"})
        EXPECT_NE(v->field(f), nullptr) << f;
    for (const char* op : {"StartEngine", "StopEngine", "SetFuelConsumption", "SetIndicator"})
        EXPECT_NE(v->op(op), nullptr) << op;
    for (const char* t : {"DrivingCameraRig", "VehicleControls", "TrafficLane", "TrafficCar", "TrafficSpawner"})
        EXPECT_NE(r.find(t), nullptr) << t;
}

TEST(VehicleLayout, AThreeAxleCoachStandsLevelAndDrives) {
    BusScene s;
    s.ground();
    SceneObject coach = s.bus("Coach");
    auto& v = BusScene::controller(coach);
    // The axles and both masses are set before the first frame, so the coach settles with its
    // final layout.
    v.axles = {VehicleAxle{4.0f, 1.05f, 0.85f, true, false, false}, VehicleAxle{-1.5f, 1.05f, 0.85f, false, true, true},
               VehicleAxle{-2.9f, 1.05f, 0.85f, false, false, true}};
    v.mass = 14000;
    // The body holds a mass of its own, so it is given the same value as the controller.
    coach.getComponent<RigidBody>()->mass = 14000;
    s.driver.runFor(1.0);
    EXPECT_NEAR(coach.position().y, 0.0f, 0.15f);
    // The dot product is the cosine of the tilt, so 0.999 allows a lean of about 2.5 degrees.
    EXPECT_GT(glm::dot(coach.up(), glm::vec3(0, 1, 0)), 0.999f);
    s.hold(1, 0, 0, 5.0);
    EXPECT_GT(v.speedKmh(), 15.0f);
}

}  // namespace
}  // namespace cl
