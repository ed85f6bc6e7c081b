#pragma once
// The sounds a bus makes by itself, from the state of its VehicleController: the engine's loop,
// its pitch following the revs and its loudness the revs and the throttle; the indicator relay's
// tick and tock while an indicator blinks; the air brakes letting go as the footbrake is released
// after it held the bus at a stop.
//
// Sits on an object of its own under the vehicle, with the AudioSource of the engine loop (a
// looping clip); the one-shots are played on the vehicle's own AudioSource, whose volume the
// engine does not move.

#include "platform/audio/Audio.h"
#include "platform/core/Object.h"

namespace cl {

class VehicleController;

class EngineSound : public Behaviour {
    CL_COMPONENT(EngineSound)
public:
    // --- designer-set ---
    float idlePitch = 1.0f;     // the loop's rate at idle revs
    float maxPitch = 2.1f;      // and at the engine's highest
    float idleVolume = 0.45f;   // ticking over, no throttle
    float fullVolume = 1.0f;    // high revs under full throttle
    float response = 6.0f;      // 1/s: how fast pitch and volume follow the engine
    AudioClip indicatorOn;      // the relay closing: played as the lamps light
    AudioClip indicatorOff;     // and opening as they go out
    AudioClip brakeRelease;     // the air brakes letting go after a stop
    float stoppedBelow = 3.0f;  // km/h: braked this slow, the bus is being brought to rest

    // What the sound is doing now (for tests and the HUD).
    float pitch() const { return pitch_; }
    float volume() const { return volume_; }

protected:
    void start() override;
    void update() override;
    void onHidden() override;

private:
    VehicleController* vehicle() const;
    AudioSource* loop() const;
    void playOnVehicle(const AudioClip& clip);

    float pitch_ = 1.0f, volume_ = 0.0f;
    bool lit_ = false;
    bool heldAtStop_ = false;  // the footbrake has the bus at rest
};

}  // namespace cl
