/*
 * Plays a recording back through a live engine. begin() puts the clock, seed, saved values and key
 * bindings to what the header holds and loads its scene; after that each step() applies one
 * frame's events, runs the engine for the recorded length and, where the recording has a digest,
 * compares it with the level's state now. Scene switches go through a gate that step() opens for
 * as many as the recorded frame had.
 */
#include "platform/replay/ReplayPlayer.h"

#include "platform/ads/Ads.h"
#include "platform/controls/Bindings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Controls.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

ReplayPlayer::ReplayPlayer(Engine& engine, const ReplayData& data) : engine_(engine), data_(data) {}

// The gate's function holds a pointer to this player, so it must be taken out before the player is
// gone. The engine has to be alive still, as both lines call into it.
ReplayPlayer::~ReplayPlayer() {
    if (begun_) engine_.scenes().setSwitchGate({});
    if (ownBindings_) bindings(engine_).read(*ownBindings_);
}

void ReplayPlayer::begin() {
    begun_ = true;
    const ReplayHeader& h = data_.header;
    Time& t = engine_.time();
    t.time = h.time;
    t.unscaledTime = h.unscaledTime;
    t.frameCount = h.frameCount;
    t.timeScale = h.timeScale;
    t.fixedDeltaTime = h.step;
    engine_.setFixedAccumulator(h.fixedAccumulator);
    engine_.setSeedState(h.seed);
    if (SaveStore* store = engine_.services().find<SaveStore>()) {
        // Cleared first, so that a key the recording did not have cannot reach the level from this
        // machine's values.
        store->clear();
        for (const SaveEntry& e : h.saved) {
            switch (e.type) {
                case SaveType::Int: store->WriteInt(e.key, e.intValue); break;
                case SaveType::Float: store->WriteFloat(e.key, e.floatValue); break;
                case SaveType::String: store->WriteString(e.key, e.stringValue); break;
            }
        }
    }
    // The keys and pad buttons as the player had them, kept in memory only: the engine's own file
    // stays as it is, and its bindings come back when the replay is done.
    Bindings& keys = bindings(engine_);
    // Must be taken before the read below replaces them; the destructor reads this text back in.
    ownBindings_ = keys.text();
    // A recording without bindings gets the text of a fresh Bindings, so the keys set on this
    // machine do not leak into the replay.
    if (auto why = keys.read(h.bindings ? *h.bindings : Bindings().text()))
        log::warn(str("replay: the recording's key bindings ", *why, "; it plays with the default keys"));
    if (h.network >= 0)
        if (Device* device = engine_.services().find<Device>())
            device->overrideReachability(static_cast<NetworkReachability>(h.network));
    engine_.scenes().setWaitForPreparation(true);
    // Each question uses up one switch: with a count of 1 the first answer is yes and the second
    // no. Below zero it keeps saying no until step() sets a new count.
    engine_.scenes().setSwitchGate([this] { return switchesLeft_-- > 0; });
    // Last, with the clock, seed, saved values, keys and gate already in place for the scene.
    engine_.scenes().load(h.scene);
}

// Does one recorded thing to the engine. When the service, vehicle or object it needs is not
// there, the event is dropped without an error, and a later digest can show that the replay has
// drifted.
void ReplayPlayer::apply(const ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    switch (e.kind) {
        // The whole input state replaces the old one; it is not a change added to it.
        case K::Input: engine_.input().setRaw(e.input); return;
        case K::VehicleInput:
            if (VehicleService* s = engine_.services().find<VehicleService>()) s->input() = e.vehicle;
            return;
        case K::Drive: {
            VehicleService* s = engine_.services().find<VehicleService>();
            VehicleController* v = s ? s->playerVehicle() : nullptr;
            if (!v) return;  // the recording had one here: the digests will tell
            if (e.flag) v->drive(e.vehicle);
            else v->release();
            return;
        }
        case K::Scheme:
            if (VehicleService* s = engine_.services().find<VehicleService>())
                s->setControlScheme(e.number == 1 ? ControlScheme::SteeringWheel : ControlScheme::TouchButtons);
            return;
        case K::Ui: {
            UiSystem* ui = engine_.services().find<UiSystem>();
            if (!ui) return;
            switch (e.ui) {
                case UiOp::Tap: ui->tap(e.point); return;
                case UiOp::Down: ui->pointerDown(e.point); return;
                case UiOp::Move: ui->pointerMove(e.point); return;
                case UiOp::Up: ui->pointerUp(e.point); return;
                case UiOp::Scroll: ui->scroll(e.point, e.amount); return;
                case UiOp::Text: ui->textInput(e.text); return;
                case UiOp::Backspace: ui->backspace(); return;
                case UiOp::Submit: ui->submit(); return;
                // The point carries a width and height here, not a position.
                case UiOp::ScreenSize: ui->setScreenSize(e.point); return;
                case UiOp::TypeText: ui->typeText(e.path, e.text); return;
            }
            return;
        }
        case K::Slide: {
            SceneObject o = engine_.find(e.path);
            if (Slider* s = o.alive() ? o.getComponent<Slider>() : nullptr) s->setValue(e.amount);
            return;
        }
        case K::Teleport: {
            SceneObject o = engine_.find(e.path);
            if (o.alive()) o.setPosition(e.position);
            return;
        }
        case K::AdClose:
            if (AdSystem* ads = engine_.services().find<AdSystem>())
                if (HouseAdClient* house = ads->house()) house->close();
            return;
    }
}

// Runs one recorded frame, or nothing once done() is true. The order matters: the events were
// recorded as coming before the frame, and the digest as the state after it.
void ReplayPlayer::step(const std::function<std::uint64_t()>& digest) {
    if (done()) return;
    const ReplayFrame& f = data_.frames[next_];
    for (const ReplayEvent& e : f.before) engine_.guarded("replay", [&] { apply(e); });
    switchesLeft_ = f.switches;
    // The recorded length and not the time that really passed, so the replay may run faster or
    // slower than the drive did.
    engine_.frame(f.seconds);
    // Keeps the gate shut between frames, so a switch asked for then is refused.
    switchesLeft_ = 0;
    if (digest && f.digest) {
        std::uint64_t now = digest();
        // NEXT_ still names the frame just run, counted from 0. The time is seconds since the
        // recording began: a header at 12.0 and an engine now at 15.5 give 3.5.
        if (now == *f.digest) ++matched_;
        else mismatch_ = Mismatch{next_, engine_.time().unscaledTime - data_.header.unscaledTime, *f.digest, now};
    }
    ++next_;
}

}  // namespace cl
