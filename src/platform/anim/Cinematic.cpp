/*
 * Plays a timed sequence that moves one camera object and shows or hides others. play sets the
 * clock to zero and works out the toggle order; update and skip then push the time forward through
 * applyUpTo, and finish closes the play and sends the end signal. Stopping or hiding halts it
 * without reaching finish.
 */
#include "platform/anim/Cinematic.h"

#include <algorithm>
#include <numeric>

#include <glm/gtc/quaternion.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// Needs at least one key, which applyUpTo checks, and keys in time order for the binary search.
// Outside their range the first or last key is held.
CameraKey sampleCamera(const std::vector<CameraKey>& k, float t) {
    if (t <= k.front().time) return k.front();
    if (t >= k.back().time) return k.back();
    auto hi = std::upper_bound(k.begin(), k.end(), t, [](float v, const CameraKey& key) { return v < key.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float a = span > 0.0f ? (t - lo->time) / span : 1.0f;
    CameraKey out;
    out.time = t;
    out.position = lo->position + (hi->position - lo->position) * a;
    // Rotations blend as quaternions, so a turn through 180 degrees takes the short way.
    glm::quat q = glm::slerp(glm::quat(glm::radians(lo->rotation)), glm::quat(glm::radians(hi->rotation)), a);
    out.rotation = glm::degrees(glm::eulerAngles(q));
    return out;
}

}  // namespace

void Cinematic::onShown() {
    if (playOnShown) play();
}

void Cinematic::onHidden() {
    // Hiding a timeline halts it; it has not ended, so it sends nothing.
    playing_ = false;
}

void Cinematic::play() {
    playing_ = true;
    endPending_ = true;
    time_ = 0.0f;
    nextToggle_ = 0;
    // Indices are sorted instead of the toggles, which keep their authored order. Toggle times 2,
    // 0, 1 give the order 1, 2, 0; toggles at equal times keep their list order.
    order_.resize(toggles.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::size_t a, std::size_t b) { return toggles[a].time < toggles[b].time; });
    if (skipControl) skipControl.show();
    // Puts the camera on its starting pose and runs the toggles due at 0 now, without waiting for
    // the first update.
    applyUpTo(0.0f);
    if (length <= 0.0f) finish();
}

// Runs the toggles still due up to length, so the scene ends up as if it had been watched. Toggles
// timed after length do not happen either way.
void Cinematic::skip() {
    if (!playing_) return;
    applyUpTo(length);
    finish();
}

void Cinematic::stop() { playing_ = false; }

void Cinematic::update() {
    if (!playing_) return;
    time_ += time().deltaTime;
    applyUpTo(std::min(time_, length));
    if (time_ >= length) finish();
}

void Cinematic::applyUpTo(float t) {
    if (!cameraKeys.empty()) {
        if (camera) {
            CameraKey k = sampleCamera(cameraKeys, t);
            camera.setLocalPosition(k.position);
            camera.setLocalRotation(glm::quat(glm::radians(k.rotation)));
        }
    }
    // nextToggle_ only moves forward within a play, so each toggle happens once. A long frame from
    // 0.9 s to 2.1 s runs those at 1 s and 2 s, in that order.
    while (nextToggle_ < order_.size() && toggles[order_[nextToggle_]].time <= t) {
        const TimelineToggle& g = toggles[order_[nextToggle_++]];
        if (g.object) {
            g.object.setShown(g.shown);
        } else {
            log::warn(str("Cinematic on ", object().path(), ": the object to ", g.shown ? "show" : "hide",
                          " at ", g.time, " s is gone"));
        }
    }
}

void Cinematic::finish() {
    time_ = length;
    playing_ = false;
    if (!endPending_) return;
    // Cleared before the handlers run. One that calls play sets it again for the new play, and
    // nothing after the call overwrites that.
    endPending_ = false;
    ++endsSent_;
    if (skipControl) skipControl.hide();
    onEnd.invoke();
}

void registerCinematicTypes(TypeRegistry& r) {
    registerRecord<CameraKey>("CameraKey")
        .field("time", &CameraKey::time)
        .field("position", &CameraKey::position)
        .field("rotation", &CameraKey::rotation);
    registerRecord<TimelineToggle>("TimelineToggle")
        .field("time", &TimelineToggle::time)
        .field("object", &TimelineToggle::object)
        .field("shown", &TimelineToggle::shown);
    r.add<Cinematic>("Cinematic")
        .field("length", &Cinematic::length)
        .field("playOnShown", &Cinematic::playOnShown)
        .field("camera", &Cinematic::camera)
        .field("cameraKeys", &Cinematic::cameraKeys)
        .field("toggles", &Cinematic::toggles)
        .field("skipControl", &Cinematic::skipControl)
        .field("onEnd", &Cinematic::onEnd)
        .op("Play", &Cinematic::Play)
        .op("Skip", &Cinematic::Skip)
        .op("Stop", &Cinematic::Stop);
}

}  // namespace cl
