#pragma once
// A cinematic timeline: keyframed tracks that move a camera and actors, moments that show and hide
// objects, set animation parameters or call operations, all played in scaled game time. It plays
// when its object is shown (or on Play), and after `length` seconds sends `onEnd`. Skip runs the
// rest of the timeline at once (every track lands on its last key, every moment not yet reached
// happens, in time order) and then ends it. The end signal goes out exactly once per play however
// the play ends, so content binds a skip button and the end to the same handler safely.
//
//   { "type": "Timeline", "length": 12, "playOnShown": true,
//     "tracks": [ { "object": "Cam", "property": "position", "smooth": true,
//                   "keys": [ { "time": 0, "value": [0, 20, -40] }, { "time": 12, "value": [0, 8, 60] } ] },
//                 { "object": "Cam", "property": "rotation",
//                   "keys": [ { "time": 0, "value": [20, 0, 0] }, { "time": 12, "value": [10, 30, 0] } ] } ],
//     "toggles": [ { "time": 4, "object": "Caption2", "shown": true } ],
//     "parameters": [ { "time": 2, "animator": "/Herd/Cow1", "name": "e_walk", "value": 1 },
//                     { "time": 6, "animator": "/Bus/Door", "trigger": "DoorOpen" } ],
//     "cues": [ { "time": 3, "calls": [ { "target": "Caption", "call": "AutoWriteText.StartTyping", "arg": "Hi" } ] } ],
//     "skipControl": "SkipButton",
//     "onEnd": [ { "target": "/Level", "call": "IntroCutScene.SkipOrEndCutScene_" } ] }
//
// Tracks key an object's local position, rotation (Euler degrees, blended as quaternions so a turn
// takes the short way) or scale; keys are sorted by time when the play starts, values are held
// before the first and after the last key. `smooth` runs a position track on a curve through its
// keys instead of straight lines between them. Moments at the same time happen in the order
// written, toggles first, then parameters, then cues.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/Event.h"
#include "platform/core/Object.h"

namespace cl {

class AnimationController;
class TypeRegistry;

struct TimelineKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

struct TimelineTrack {
    SceneObject object;
    std::string property = "position";  // "position", "rotation" or "scale"
    bool smooth = false;
    std::vector<TimelineKey> keys;
};

struct TimelineToggle {
    float time = 0.0f;
    SceneObject object;
    bool shown = true;
};

// Sets an integer parameter (`name` = `value`) and/or a trigger of an animation controller.
struct TimelineParameter {
    float time = 0.0f;
    Ref<AnimationController> animator;
    std::string name;
    int value = 0;
    std::string trigger;
};

struct TimelineCue {
    float time = 0.0f;
    Event calls;
};

class Timeline : public Behaviour {
    CL_COMPONENT(Timeline)
public:
    // --- designer-set ---
    float length = 5.0f;  // seconds of scaled game time
    bool playOnShown = true;
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineToggle> toggles;
    std::vector<TimelineParameter> parameters;
    std::vector<TimelineCue> cues;
    SceneObject skipControl;  // shown while playing, hidden at the end (a skip button)
    Event onEnd;

    // --- run time ---
    void play();  // from the start; a new play sends its own end signal
    void skip();  // the rest at once, then the end
    void stop();  // halts where it is, without an end signal
    bool playing() const { return playing_; }
    float playTime() const { return time_; }
    int endsSent() const { return endsSent_; }

    // Bindable names.
    void Play() { play(); }
    void Skip() { skip(); }
    void Stop() { stop(); }

protected:
    void onShown() override;
    void onHidden() override;
    void update() override;

private:
    struct Moment {
        float time;
        int kind;  // 0 toggle, 1 parameter, 2 cue
        std::size_t index;
    };
    bool advanceTo(float t);  // false when this play was halted or replaced on the way
    void applyTracks(float t);
    void happen(const Moment& m);
    void finish();

    bool playing_ = false;
    bool endPending_ = false;  // this play has not sent its end signal yet
    float time_ = 0.0f;
    std::vector<Moment> moments_;  // by time, built when a play starts
    std::size_t nextMoment_ = 0;
    int endsSent_ = 0;
    int generation_ = 0;  // plays started, so a moment that restarts the timeline is noticed
};

// A track's value at time t; keys must be sorted by time. Not for an empty track.
glm::vec3 sampleTimelineTrack(const TimelineTrack& track, float t);

void registerTimelineTypes(TypeRegistry& registry);

}  // namespace cl
