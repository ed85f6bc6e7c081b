#include "platform/vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace cl {

VehicleController* EngineSound::vehicle() const {
    if (auto* v = object().getComponent<VehicleController>()) return v;
    SceneObject up = object().parent();
    return up.alive() ? up.getComponent<VehicleController>() : nullptr;
}

AudioSource* EngineSound::loop() const { return object().getComponent<AudioSource>(); }

void EngineSound::playOnVehicle(const AudioClip& clip) {
    if (clip.empty()) return;
    VehicleController* v = vehicle();
    AudioSource* src = v ? v->object().getComponent<AudioSource>() : nullptr;
    if (src && src != loop()) src->playOneShot(clip);
}

void EngineSound::start() {
    pitch_ = idlePitch;
    volume_ = idleVolume;
}

void EngineSound::update() {
    VehicleController* v = vehicle();
    AudioSource* src = loop();
    if (!v || !src) return;

    const bool running = v->isEngineRunning();
    const float span = std::max(1.0f, v->maxRpm - v->idleRpm);
    const float revs = std::clamp((v->engineRpm() - v->idleRpm) / span, 0.0f, 1.0f);
    const float throttle = std::clamp(v->throttleApplied(), 0.0f, 1.0f);
    const float wantPitch = idlePitch + (maxPitch - idlePitch) * revs;
    const float wantVolume = idleVolume + (fullVolume - idleVolume) * std::clamp(0.55f * throttle + 0.45f * revs, 0.0f, 1.0f);
    const float k = std::clamp(time().deltaTime * response, 0.0f, 1.0f);
    pitch_ += (wantPitch - pitch_) * k;
    volume_ += (wantVolume - volume_) * k;

    // With time stopped (a time scale of 0) the loop waits too, and carries on with it.
    const bool paused = time().timeScale <= 0.0f;
    if (running && paused) {
        src->pause();
    } else if (running) {
        if (src->isPaused()) src->unpause();
        if (!src->isPlaying()) {
            // From a standstill the engine catches at idle.
            pitch_ = idlePitch;
            volume_ = idleVolume;
            src->setVolume(volume_);
            src->setPitch(pitch_);
            src->play();
        }
        src->setPitch(pitch_);
        src->setVolume(volume_);
    } else if (src->isPlaying() || src->isPaused()) {
        src->stop();
    }

    // The relay clicks as the lamps go on and off; nothing once the indicator is off.
    const bool lit = v->indicator() != IndicatorState::Off && v->indicatorLit();
    if (lit != lit_) playOnVehicle(lit ? indicatorOn : indicatorOff);
    lit_ = lit;

    // The air brakes let go with a hiss when the footbrake is released after holding the bus at
    // rest (held on at a standstill it turns into reverse, which releases it as well). A bus that
    // rolls to a stop off the pedals, forwards or backwards, has not braked; one held in place
    // (pause, reset) neither.
    const auto* body = v->object().getComponent<RigidBody>();
    const float speed = std::abs(v->speedKmh());
    const bool braking = v->brakeApplied() > 0.05f;
    if (body && body->kinematic()) {
        heldAtStop_ = false;
    } else if (braking) {
        if (speed < stoppedBelow) heldAtStop_ = true;
    } else if (heldAtStop_) {
        heldAtStop_ = false;
        playOnVehicle(brakeRelease);
    }
}

void EngineSound::onHidden() {
    lit_ = false;
    heldAtStop_ = false;
}

}  // namespace cl
