// Level controller: engine start, control scheme, camera views, indicators, horn, reset.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "level/BusCameraView.h"
#include "level/CameraShake.h"
#include "level/GamePlayScript_.h"
#include "level/LevelRoute.h"
#include "level/LevelServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/DrivingCameraRig.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"
#include "services/AdService.h"
#include "services/AnalyticsEvents.h"
#include "services/NetworkGuard.h"

namespace cl {

namespace {

// Distance (negative: ahead of the bus's centre) and height of the second view: just ahead of
// the windscreen of the longest bus, so no bus body ever fills the picture.
constexpr float kDriverView[2] = {-7.0f, 2.5f};

CameraShake* shakeOn(const SceneObject& cam) { return cam.alive() ? cam.getComponent<CameraShake>() : nullptr; }

}  // namespace

void GamePlayScript_::StartEngineClick() {
    log::line("Start Engine : A");
    if (AudioSystem* a = audioSystem(*this)) a->setMasterVolume(1.0f);
    log::line("Start Engine : B");
    startSequence(GPSoundOnStart());
    log::line("Start Engine : C");
    if (CameraShake* shake = shakeOn(drivingCameraObject())) shake->setEnabled(true);
    log::line("Start Engine : D");
    setShownIfSet(AllControlls, true);
    log::line("Start Engine : E");
    SaveStore& s = store(*this);
    if (s.ReadInt("Demo") == 0) {
        log::line("Start Engine : F");
        setShownIfSet(DemoPanel, true);
        s.WriteInt("Demo", 1);
        log::line("Start Engine : G");
    }
}

TimedSequence GamePlayScript_::GPSoundOnStart() {
    co_await waitSeconds(1.5f);
    if (CameraShake* shake = shakeOn(drivingCameraObject())) shake->setEnabled(false);
    if (GPSound_Clips_.empty()) {
        log::error("GamePlayScript_: GPSound_Clips_ is empty; no start clip to play");
        co_return;
    }
    std::uniform_int_distribution<int> pick(0, static_cast<int>(GPSound_Clips_.size()) - 1);
    int r = pick(rng_);
    if (GPSound) {
        GPSound->setClip(GPSound_Clips_[static_cast<std::size_t>(r)]);
        GPSound->play();
    }
}

// The other scheme than the one in use, kept as the player's choice: the next level and the next
// launch start with it.
void GamePlayScript_::SwitchControlls() {
    ClickSound();
    int next = settings::schemeInUse(engine()) == settings::kWheelScheme ? settings::kTouchScheme : settings::kWheelScheme;
    settings::chooseScheme(engine(), settingsPanel(), next);
}

void GamePlayScript_::switchCameraFunction() {
    CameraTarget = DriveCamera;
    DrivingCameraRig* rig = cameraRig();
    auto set = [rig](float distance, float height) {
        if (!rig) return;
        rig->thirdPersonDistance = distance;
        rig->thirdPersonHeight = height;
    };
    switch (cameraPosition) {
        case 1: {
            // View 1 depends on the bus: its own view, else the default of its place among the
            // first three Vehicles; a bus with neither keeps whatever the camera had. Entries the
            // list lacks simply do not match.
            static constexpr float kView1[3][2] = {{16.0f, 4.0f}, {16.1f, 3.84f}, {17.7f, 3.5f}};
            if (auto* own = ActiveVehicle.alive() ? ActiveVehicle.getComponent<BusCameraView>() : nullptr) {
                set(own->thirdPersonDistance, own->thirdPersonHeight);
            } else {
                for (std::size_t i = 0; i < 3 && i < Vehicles.size(); ++i)
                    if (ActiveVehicle == Vehicles[i]) {
                        set(kView1[i][0], kView1[i][1]);
                        break;
                    }
            }
            cameraPosition = 2;
            break;
        }
        case 2:
            // The driver's view down the road. (From the bus's centre at 3 m the camera looked
            // at its roof.)
            set(kDriverView[0], kDriverView[1]);
            cameraPosition = 3;
            break;
        case 3:
            set(17.0f, 6.0f);
            cameraPosition = 1;
            break;
        default: break;
    }
}

float GamePlayScript_::steeringNow() const {
    VehicleService* v = vehicleService(*this);
    VehicleController* bus = v ? v->playerVehicle() : nullptr;
    return bus ? bus->steerInput() : 0.0f;
}

void GamePlayScript_::TurnOnIndicators() { applyIndicators(steeringNow()); }

void GamePlayScript_::applyIndicators(float s) {
    VehicleService* v = vehicleService(*this);
    VehicleController* bus = v ? v->playerVehicle() : nullptr;
    if (!bus || signal_ != 0) return;
    if (s > 0.5f) {
        if (bus->indicator() != IndicatorState::Right) bus->setIndicator(IndicatorState::Right);
    } else if (s < -0.5f) {
        if (bus->indicator() != IndicatorState::Left) bus->setIndicator(IndicatorState::Left);
    } else {
        bus->setIndicator(IndicatorState::Off);
    }
}

void GamePlayScript_::IndicatorLeft() { signal(-1); }
void GamePlayScript_::IndicatorRight() { signal(1); }

void GamePlayScript_::signal(int side) {
    ClickSound();
    signal_ = signal_ == side ? 0 : side;
    signalTurned_ = false;
    VehicleService* v = vehicleService(*this);
    if (VehicleController* bus = v ? v->playerVehicle() : nullptr)
        bus->setIndicator(signal_ > 0 ? IndicatorState::Right : signal_ < 0 ? IndicatorState::Left : IndicatorState::Off);
}

// Like a stalk that springs back: once the wheel has turned the signalled way and come straight
// again, the signal is over.
void GamePlayScript_::followSignal() {
    if (signal_ == 0) return;
    float s = steeringNow() * static_cast<float>(signal_);
    if (s > 0.5f) signalTurned_ = true;
    if (!signalTurned_ || s > 0.1f) return;
    signal_ = 0;
    VehicleService* v = vehicleService(*this);
    if (VehicleController* bus = v ? v->playerVehicle() : nullptr) bus->setIndicator(IndicatorState::Off);
}

void GamePlayScript_::OnPointerDown() {
    if (BusHorn.empty()) {
        log::error("GamePlayScript_: BusHorn is empty; no horn to play");
        return;
    }
    std::uniform_int_distribution<int> pick(0, static_cast<int>(BusHorn.size()) - 1);
    int r = pick(rng_);
    randomNumber = r;
    if (r == lastNumber) {
        r = pick(rng_);  // one redraw; it may repeat the last clip
        randomNumber = r;
    }
    lastNumber = r;
    if (HornSound) {
        HornSound->setClip(BusHorn[static_cast<std::size_t>(r)]);
        HornSound->play();
    }
}

void GamePlayScript_::OnPointerUp() {
    if (HornSound) HornSound->stop();
}

void GamePlayScript_::ResetObjectPosition() {
    ClickSound();
    setBusKinematic(true);
    ResetBusPos_();
    if (hasNetwork(engine())) AnalyticsEvents::LevelPause(engine(), std::to_string(LevelIndex));
}

void GamePlayScript_::ResetBusPos_() {
    setShownIfSet(FakeLoading_, true);
    ads(*this).ShowInterstitial();
    startSequence(ResetPositionDone_());
}

TimedSequence GamePlayScript_::ResetPositionDone_() {
    co_await waitSeconds(3.0f);
    setShownIfSet(FakeLoading_, false);
    if (ActiveVehicle.alive()) {
        initialPosition = ActiveVehicle.position();
        if (!putBackOnRoute()) ActiveVehicle.setPosition(initialPosition + glm::vec3(xOffset, yOffset, zOffset));
    }
    setBusKinematic(false);
    setShownIfSet(ResetBtn_pnl_, false);
}

// A bus on its side, on its roof or off the road is lifted back onto the nearest point of the
// level's route, on its wheels and facing along the road; a bus on the road only gets the nudge.
bool GamePlayScript_::putBackOnRoute() {
    constexpr float kOffRoute = 5.0f;   // metres from the route's centre line: past the road's edge
    constexpr float kUpright = 0.8f;    // the bus's up axis against the world's
    constexpr float kLift = 0.5f;       // dropped onto its wheels from this high
    if (!levelReady_) return false;
    SceneObject root = levelList()[static_cast<std::size_t>(LevelIndex)].PlayerStartPoint.parent();
    std::optional<RoutePoint> on = nearestOnRoute(levelRoute(root), ActiveVehicle.position());
    if (!on) return false;
    bool upright = glm::dot(ActiveVehicle.up(), glm::vec3(0, 1, 0)) >= kUpright;
    if (upright && on->distance <= kOffRoute) return false;
    float heading = std::atan2(on->direction.x, on->direction.z);
    ActiveVehicle.setRotation(glm::angleAxis(heading, glm::vec3(0, 1, 0)));
    ActiveVehicle.setPosition(on->position + glm::vec3(0, kLift, 0));
    if (RigidBody* body = busRigidBody()) {
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
    }
    log::info(str("reset: the bus is back on the route, ", on->distance, " m from where it stood",
                  upright ? "" : " on its side"));
    return true;
}

void GamePlayScript_::Activate_Reset_pnl_(bool status_) { setShownIfSet(ResetBtn_pnl_, status_); }

}  // namespace cl
