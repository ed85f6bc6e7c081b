/*
 * Plays object tracks together with timed moments: toggles, animator parameters and cues. play
 * sorts the keys and merges the moments into one list by time; update and skip then move along it
 * through advanceTo, which poses the tracks and runs what is due. A moment can call back into the
 * timeline, so advanceTo reports whether the same play is still going, and only then may the
 * caller finish it.
 */
#include "platform/anim/Timeline.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationController.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// The pair of keys around t and how far t is from the first to the second (0..1).
struct Span {
    // Equal indices mean that t lies at or beyond an end of the track, where that one key is held.
    std::size_t lo, hi;
    float a;
};

// Needs at least one key, in time order. For keys at 0, 2 and 4 s, t = 3 gives lo 1, hi 2 and a
// 0.5.
Span spanAt(const std::vector<TimelineKey>& k, float t) {
    if (t <= k.front().time) return {0, 0, 0.0f};
    if (t >= k.back().time) return {k.size() - 1, k.size() - 1, 0.0f};
    auto it = std::upper_bound(k.begin(), k.end(), t, [](float v, const TimelineKey& key) { return v < key.time; });
    std::size_t hi = static_cast<std::size_t>(it - k.begin());
    std::size_t lo = hi - 1;
    float d = k[hi].time - k[lo].time;
    return {lo, hi, d > 0.0f ? (t - k[lo].time) / d : 1.0f};
}

// Catmull-Rom through p1..p2, with p0 and p3 the neighbours (repeated at the ends).
glm::vec3 curve(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float a) {
    // Gives p1 at a = 0 and p2 at a = 1, but can overshoot between them: values 0, 10, 10, 10 give
    // 10.625 at a = 0.5, so a hold after a move is not quite flat.
    float a2 = a * a, a3 = a2 * a;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * a + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * a2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * a3);
}

// Blends as quaternions, which takes the shorter turn between two keys. The track's smooth flag
// has no effect on rotation.
glm::quat rotationAt(const std::vector<TimelineKey>& k, float t) {
    Span s = spanAt(k, t);
    glm::quat lo(glm::radians(k[s.lo].value));
    if (s.lo == s.hi) return lo;
    return glm::slerp(lo, glm::quat(glm::radians(k[s.hi].value)), s.a);
}

bool knownProperty(const std::string& p) { return p == "position" || p == "rotation" || p == "scale"; }

}  // namespace

// The track must have keys; applyTracks skips empty ones before calling.
glm::vec3 sampleTimelineTrack(const TimelineTrack& track, float t) {
    const std::vector<TimelineKey>& k = track.keys;
    Span s = spanAt(k, t);
    if (s.lo == s.hi) return k[s.lo].value;
    if (!track.smooth) return k[s.lo].value + (k[s.hi].value - k[s.lo].value) * s.a;
    glm::vec3 p0 = k[s.lo > 0 ? s.lo - 1 : s.lo].value;
    glm::vec3 p3 = k[s.hi + 1 < k.size() ? s.hi + 1 : s.hi].value;
    return curve(p0, k[s.lo].value, k[s.hi].value, p3, s.a);
}

void Timeline::onShown() {
    if (playOnShown) play();
}

void Timeline::onHidden() {
    // Hiding a timeline halts it; it has not ended, so it sends nothing.
    playing_ = false;
}

void Timeline::play() {
    // Marks a new play, so that an advanceTo still running further up the call stack can tell that
    // its own play is over.
    ++generation_;
    playing_ = true;
    endPending_ = true;
    time_ = 0.0f;
    for (TimelineTrack& tr : tracks) {
        // Sorted in place, because spanAt's binary search relies on time order. Keys at the same
        // time keep their authored order.
        std::stable_sort(tr.keys.begin(), tr.keys.end(),
                         [](const TimelineKey& a, const TimelineKey& b) { return a.time < b.time; });
        if (!knownProperty(tr.property))
            log::warn(str("Timeline on ", object().path(), ": unknown track property '", tr.property,
                          "' (position, rotation or scale)"));
    }
    // Kinds 0, 1 and 2 are toggles, parameters and cues. They are added in that order and the sort
    // is stable, so at equal times toggles come first, then parameters, then cues, each in list
    // order.
    moments_.clear();
    for (std::size_t i = 0; i < toggles.size(); ++i) moments_.push_back({toggles[i].time, 0, i});
    for (std::size_t i = 0; i < parameters.size(); ++i) moments_.push_back({parameters[i].time, 1, i});
    for (std::size_t i = 0; i < cues.size(); ++i) moments_.push_back({cues[i].time, 2, i});
    std::stable_sort(moments_.begin(), moments_.end(), [](const Moment& a, const Moment& b) { return a.time < b.time; });
    nextMoment_ = 0;
    if (skipControl) skipControl.show();
    // Moments at time 0 run inside this call. If one of them stops or restarts the timeline, the
    // zero-length finish is left out.
    if (advanceTo(0.0f) && length <= 0.0f) finish();
}

void Timeline::skip() {
    if (!playing_) return;
    // A negative length counts as 0 here, as it does in finish.
    time_ = std::max(length, 0.0f);
    if (advanceTo(time_)) finish();
}

void Timeline::stop() { playing_ = false; }

void Timeline::update() {
    if (!playing_) return;
    time_ += time().deltaTime;
    // The clamp keeps moments timed after length from running, even when a long frame overshoots
    // the end.
    if (advanceTo(std::min(time_, length)) && time_ >= length) finish();
}

// Poses the tracks before running any moment, so what a cue calls sees the objects where they
// belong at t. Returns false once this play has been halted, ended or replaced.
bool Timeline::advanceTo(float t) {
    applyTracks(t);
    // A moment may hide this timeline, stop it or start it afresh: this play then goes no further.
    const int play = generation_;
    while (nextMoment_ < moments_.size() && moments_[nextMoment_].time <= t) {
        // Taken as a copy, because a moment that calls play rebuilds the list. The index moves on
        // first, so a cue that calls skip continues with the next moment instead of running itself
        // again.
        Moment m = moments_[nextMoment_++];
        happen(m);
        // playing_ alone would miss a restart, which sets it to true again; the changed generation
        // shows it.
        if (!playing_ || generation_ != play) return false;
    }
    return playing_;
}

void Timeline::applyTracks(float t) {
    for (const TimelineTrack& tr : tracks) {
        // Tracks without keys or whose object is gone are passed over quietly, which also meets
        // spanAt's need for at least one key.
        if (tr.keys.empty() || !tr.object) continue;
        if (tr.property == "position") {
            tr.object.setLocalPosition(sampleTimelineTrack(tr, t));
        } else if (tr.property == "rotation") {
            tr.object.setLocalRotation(rotationAt(tr.keys, t));
        } else if (tr.property == "scale") {
            tr.object.setLocalScale(sampleTimelineTrack(tr, t));
        }
    }
}

void Timeline::happen(const Moment& m) {
    if (m.kind == 0) {
        const TimelineToggle& g = toggles[m.index];
        if (g.object) {
            g.object.setShown(g.shown);
        } else {
            log::warn(str("Timeline on ", object().path(), ": the object to ", g.shown ? "show" : "hide", " at ",
                          g.time, " s is gone"));
        }
    } else if (m.kind == 1) {
        const TimelineParameter& p = parameters[m.index];
        AnimationController* a = p.animator.get();
        if (!a) {
            log::warn(str("Timeline on ", object().path(), ": the animator for ", p.time, " s is gone"));
            return;
        }
        // Both calls only store something in the controller; its own update acts on them, so a
        // disabled animator responds once it is enabled again.
        if (!p.name.empty()) a->setInteger(p.name, p.value);
        if (!p.trigger.empty()) a->setTrigger(p.trigger);
    } else {
        // Copied first: a call may change this timeline's lists.
        Event calls = cues[m.index].calls;
        calls.invoke();
    }
}

void Timeline::finish() {
    time_ = std::max(length, 0.0f);
    playing_ = false;
    // When a cue calls skip, the nested call finishes the play and the outer advanceTo returns
    // false, so the end is not sent twice.
    if (!endPending_) return;
    endPending_ = false;
    ++endsSent_;
    if (skipControl) skipControl.hide();
    onEnd.invoke();
}

void registerTimelineTypes(TypeRegistry& r) {
    registerRecord<TimelineKey>("TimelineKey").field("time", &TimelineKey::time).field("value", &TimelineKey::value);
    registerRecord<TimelineTrack>("TimelineTrack")
        .field("object", &TimelineTrack::object)
        .field("property", &TimelineTrack::property)
        .field("smooth", &TimelineTrack::smooth)
        .field("keys", &TimelineTrack::keys);
    // registerCinematicTypes registers this record as well, with the same three fields, so a field
    // added here is needed there too.
    registerRecord<TimelineToggle>("TimelineToggle")
        .field("time", &TimelineToggle::time)
        .field("object", &TimelineToggle::object)
        .field("shown", &TimelineToggle::shown);
    registerRecord<TimelineParameter>("TimelineParameter")
        .field("time", &TimelineParameter::time)
        .field("animator", &TimelineParameter::animator)
        .field("name", &TimelineParameter::name)
        .field("value", &TimelineParameter::value)
        .field("trigger", &TimelineParameter::trigger);
    registerRecord<TimelineCue>("TimelineCue").field("time", &TimelineCue::time).field("calls", &TimelineCue::calls);
    r.add<Timeline>("Timeline")
        .field("length", &Timeline::length)
        .field("playOnShown", &Timeline::playOnShown)
        .field("tracks", &Timeline::tracks)
        .field("toggles", &Timeline::toggles)
        .field("parameters", &Timeline::parameters)
        .field("cues", &Timeline::cues)
        .field("skipControl", &Timeline::skipControl)
        .field("onEnd", &Timeline::onEnd)
        .op("Play", &Timeline::Play)
        .op("Skip", &Timeline::Skip)
        .op("Stop", &Timeline::Stop);
}

}  // namespace cl
