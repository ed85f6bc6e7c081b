/*
 * Plays keyframed states on scene objects. Each update first takes the transitions that are due,
 * then advances the state's time, poses the tracked objects and lastly reports the end of a state
 * that does not loop. Transitions therefore judge the time reached in the previous frame, which is
 * why onStateEnd goes out before a transition that waits for the end is taken. Entering a state
 * only resets its bookkeeping; the pose changes when sample runs.
 */
#include "platform/anim/AnimationController.h"
#include "platform/anim/WalkCycle.h"
#include "platform/anim/Timeline.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

// Finds the keys on either side of t by binary search, so the keys must be in time order. With
// keys 0 at 0 s and 95 at 0.6 s, t = 0.3 gives a = 0.5 and the value 47.5. Where two keys share a
// time, the later one counts from that moment on, which makes a jump.
glm::vec3 sampleTrack(const AnimTrack& track, float t) {
    const auto& k = track.keys;
    if (k.empty()) return glm::vec3(0.0f);
    if (t <= k.front().time) return k.front().value;
    if (t >= k.back().time) return k.back().value;
    auto hi = std::upper_bound(k.begin(), k.end(), t, [](float v, const AnimKey& key) { return v < key.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float a = span > 0.0f ? (t - lo->time) / span : 1.0f;
    return lo->value + (hi->value - lo->value) * a;
}

const AnimState* AnimationController::find(const std::string& name) const {
    for (const AnimState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// A positive authored length wins; otherwise the latest last key of all tracks counts. A state
// without keys has length 0 and so counts as ended the moment it is entered.
float AnimationController::lengthOf(const AnimState& s) const {
    if (s.length > 0.0f) return s.length;
    float end = 0.0f;
    for (const AnimTrack& t : s.tracks)
        if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
    return end;
}

// A trigger is either set or not: setting it twice before a transition uses it still allows only
// one transition.
void AnimationController::setTrigger(const std::string& name) {
    if (!triggerSet(name)) triggers_.push_back(name);
}

void AnimationController::resetTrigger(const std::string& name) { std::erase(triggers_, name); }

bool AnimationController::triggerSet(const std::string& name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void AnimationController::setInteger(const std::string& name, int value) { ints_[name] = value; }

int AnimationController::getInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

bool AnimationController::play(const std::string& stateName) {
    if (!find(stateName)) {
        log::warn(str("AnimationController on ", object().path(), ": no state '", stateName, "'"));
        return false;
    }
    enter(stateName);
    sample();
    return true;
}

// Restarts the state even when it is already current. The history is cut in blocks: the 65th name
// drops the oldest 32 and leaves 33.
void AnimationController::enter(const std::string& name) {
    current_ = name;
    stateTime_ = 0.0f;
    entered_ = true;
    endReported_ = false;
    history_.push_back(name);
    // A walk cycle that flips for hours must not grow this without bound.
    if (history_.size() > 64) history_.erase(history_.begin(), history_.begin() + 32);
}

// Takes the first transition in list order whose conditions all hold, so the order in content is
// the priority. Returns whether a state was entered.
bool AnimationController::takeTransition() {
    const AnimState* cur = find(current_);
    // stateTime_ is not wrapped for a looping state, so such a state counts as ended from the
    // close of its first pass onwards.
    bool ended = cur && stateTime_ >= lengthOf(*cur);
    for (const AnimTransition& t : transitions) {
        bool anyState = t.from.empty() || t.from == "*";
        if (!anyState && t.from != current_) continue;
        // With a trigger, an any-state transition may re-enter the current state, because taking
        // it uses the trigger up.
        if (anyState && t.to == current_ && t.trigger.empty()) continue;  // would re-enter every frame
        bool conditional = !t.trigger.empty() || !t.parameter.empty() || t.atEnd;
        if (!t.trigger.empty() && !triggerSet(t.trigger)) continue;
        if (!t.parameter.empty() && getInteger(t.parameter) != t.equals) continue;
        // A transition that names no condition at all waits for the end, just as one with atEnd
        // does.
        if ((t.atEnd || !conditional) && !ended) continue;
        if (!find(t.to)) {
            log::warn(str("AnimationController on ", object().path(), ": transition to unknown state '",
                          t.to, "'"));
            continue;
        }
        // Cleared only when the transition is taken; until then a trigger stays set and can serve
        // a state entered later.
        if (!t.trigger.empty()) resetTrigger(t.trigger);
        enter(t.to);
        return true;
    }
    return false;
}

void AnimationController::onShown() {
    if (!playOnShown.empty()) play(playOnShown);
}

void AnimationController::start() {
    // A state entered earlier, for instance by playOnShown, is kept rather than replaced by the
    // default.
    if (!entered_ && !defaultState.empty()) {
        if (find(defaultState)) {
            enter(defaultState);
        } else {
            log::warn(str("AnimationController on ", object().path(), ": no default state '",
                          defaultState, "'"));
        }
    }
    sample();
}

// The step limit is one more than the number of states: with three states, at most four
// transitions are taken in a frame.
void AnimationController::update() {
    // A few steps at most, so that two transitions that feed each other cannot spin.
    for (std::size_t i = 0; i <= states.size() && takeTransition(); ++i) {
    }
    const AnimState* s = find(current_);
    if (!s) return;
    // Speed scales the state's own clock, so a state of length 0.6 at speed 2 is over after 0.3 s
    // of game time.
    stateTime_ += time().deltaTime * s->speed;
    sample();
    // States of zero length send no end signal. enter clears the flag, so each entry into a state
    // can report once.
    if (!s->loop && !endReported_ && stateTime_ >= lengthOf(*s) && lengthOf(*s) > 0.0f) {
        // Set before the handlers run: one that calls play clears the flag for the new state, and
        // setting it afterwards would swallow that state's end.
        endReported_ = true;
        onStateEnd.invoke();
    }
}

void AnimationController::sample() {
    const AnimState* s = find(current_);
    if (!s) return;
    float len = lengthOf(*s);
    float t = stateTime_;
    // With length 2 and stateTime_ 5, a looping state is sampled at 1. Without looping, t runs
    // past the end and sampleTrack holds the last key.
    if (s->loop && len > 0.0f) t = std::fmod(t, len);
    for (const AnimTrack& track : s->tracks) {
        SceneObject target = track.target.empty() ? object() : object().find(track.target);
        if (!target) {
            // Each missing target is logged once per controller, since this runs every frame.
            // Unknown properties share the list under a prefix that keeps them apart from target
            // paths.
            if (std::find(warned_.begin(), warned_.end(), track.target) == warned_.end()) {
                warned_.push_back(track.target);
                log::warn(str("AnimationController on ", object().path(), ": no object '", track.target,
                              "' to animate"));
            }
            continue;
        }
        glm::vec3 v = sampleTrack(track, t);
        if (track.property == "position") {
            target.setLocalPosition(v);
        } else if (track.property == "rotation") {
            // The degrees were blended axis by axis before this conversion, so keys of 0 and 350
            // turn the long way round, through 175.
            target.setLocalRotation(glm::quat(glm::radians(v)));
        } else if (track.property == "scale") {
            target.setLocalScale(v);
        } else if (std::find(warned_.begin(), warned_.end(), "property:" + track.property) == warned_.end()) {
            warned_.push_back("property:" + track.property);
            log::warn(str("AnimationController on ", object().path(), ": unknown property '", track.property,
                          "' (position, rotation or scale)"));
        }
    }
}

void registerAnimTypes(TypeRegistry& r) {
    registerRecord<AnimKey>("AnimKey").field("time", &AnimKey::time).field("value", &AnimKey::value);
    registerRecord<AnimTrack>("AnimTrack")
        .field("target", &AnimTrack::target)
        .field("property", &AnimTrack::property)
        .field("keys", &AnimTrack::keys);
    registerRecord<AnimState>("AnimState")
        .field("name", &AnimState::name)
        .field("tracks", &AnimState::tracks)
        .field("length", &AnimState::length)
        .field("loop", &AnimState::loop)
        .field("speed", &AnimState::speed);
    registerRecord<AnimTransition>("AnimTransition")
        .field("from", &AnimTransition::from)
        .field("to", &AnimTransition::to)
        .field("trigger", &AnimTransition::trigger)
        .field("parameter", &AnimTransition::parameter)
        .field("equals", &AnimTransition::equals)
        .field("atEnd", &AnimTransition::atEnd);
    r.add<AnimationController>("AnimationController")
        .field("states", &AnimationController::states)
        .field("transitions", &AnimationController::transitions)
        .field("defaultState", &AnimationController::defaultState)
        .field("onStateEnd", &AnimationController::onStateEnd)
        .field("playOnShown", &AnimationController::playOnShown)
        .op("SetTrigger", &AnimationController::SetTrigger)
        .op("Enable", &AnimationController::Enable)
        .op("Disable", &AnimationController::Disable);
    // The timeline and walk cycle types are registered from here too, so one call covers them all.
    registerTimelineTypes(r);
    registerWalkCycleTypes(r);
}

}  // namespace cl
