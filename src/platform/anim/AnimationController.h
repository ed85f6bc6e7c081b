#pragma once
// Animation controllers: small keyframed clips authored in content (a door that swings, a walk
// cycle, a fall), grouped in states, with transitions on triggers and integer parameters.
//
//   { "type": "AnimationController", "defaultState": "Closed",
//     "states": [
//       { "name": "Closed" },
//       { "name": "Open", "tracks": [ { "target": "Door", "property": "rotation",
//           "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.6, "value": [0, 95, 0] } ] } ] },
//       { "name": "Close", "tracks": [ ... ] } ],
//     "transitions": [ { "from": "*", "to": "Open", "trigger": "DoorOpen" },
//                      { "from": "Open", "to": "Close", "trigger": "DoorClose" } ] }
//
// Tracks key the local position, rotation (Euler degrees) or scale of the controller's object
// ("") or of an object below it ("Door/Left"). A disabled controller holds its pose; triggers and
// parameters set meanwhile wait for it.

#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/Event.h"
#include "platform/core/Object.h"

namespace cl {

class TypeRegistry;

struct AnimKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

struct AnimTrack {
    std::string target;               // path below the controller's object; "" is the object
    std::string property = "rotation"; // "position", "rotation" or "scale"
    std::vector<AnimKey> keys;        // in time order
};

struct AnimState {
    std::string name;
    std::vector<AnimTrack> tracks;
    float length = 0.0f;  // 0: the last key's time
    bool loop = false;
    float speed = 1.0f;
};

// Taken when every condition it names holds: its trigger is set, its parameter equals
// `equals`, and (with `atEnd`) the state has played to its end. "*" or "" as `from` is any state.
struct AnimTransition {
    std::string from;
    std::string to;
    std::string trigger;
    std::string parameter;
    int equals = 0;
    bool atEnd = false;
};

class AnimationController : public Behaviour {
    CL_COMPONENT(AnimationController)
public:
    // --- designer-set ---
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string defaultState;
    // Fires once each time a state that does not loop has played to its end (a camera move
    // into the garage, say), before any transition out of it is taken.
    Event onStateEnd;
    // A state entered afresh each time the object is shown again (a camera move replayed each
    // time its screen opens); empty: showing changes nothing.
    std::string playOnShown;

    // --- run time ---
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool triggerSet(const std::string& name) const;
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;  // 0 when never set
    // Switches to a state at once, from its start; false (logged) for an unknown name.
    bool play(const std::string& stateName);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return stateTime_; }
    // Names of the states entered lately (at most 64), oldest first; tests and scripts ask.
    const std::vector<std::string>& history() const { return history_; }

    // Bindable names.
    void SetTrigger(const std::string& name) { setTrigger(name); }
    void Enable() { setEnabled(true); }
    void Disable() { setEnabled(false); }

protected:
    void start() override;
    void update() override;
    void onShown() override;

private:
    const AnimState* find(const std::string& name) const;
    float lengthOf(const AnimState& s) const;
    bool takeTransition();
    void enter(const std::string& name);
    void sample();

    std::map<std::string, int, std::less<>> ints_;
    std::vector<std::string> triggers_;
    std::string current_;
    float stateTime_ = 0.0f;
    bool entered_ = false;
    bool endReported_ = false;
    std::vector<std::string> history_;
    std::vector<std::string> warned_;
};

// A sampled value of a track at time t (keys held before the first and after the last).
glm::vec3 sampleTrack(const AnimTrack& track, float t);

// AnimationController and Timeline with their records.
void registerAnimTypes(TypeRegistry& registry);

}  // namespace cl
