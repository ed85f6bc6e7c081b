#pragma once
// Cinematics: a timeline that plays when its object is shown. It moves a camera object through
// keyframes, shows and hides objects at set times, and after `length` seconds sends its end signal
// through `onEnd`. `Skip` jumps to the end. The end signal goes out exactly once per play,
// however the play ends, so content binds both the skip button and the end to the same handler
// without it running twice.

#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/Event.h"
#include "platform/core/Object.h"

namespace cl {

class TypeRegistry;

struct CameraKey {
    float time = 0.0f;
    glm::vec3 position{0.0f};  // local to the camera object's parent
    glm::vec3 rotation{0.0f};  // Euler degrees, local
};

struct TimelineToggle {
    float time = 0.0f;
    SceneObject object;
    bool shown = true;
};

class Cinematic : public Behaviour {
    CL_COMPONENT(Cinematic)
public:
    // --- designer-set ---
    float length = 5.0f;            // seconds of scaled game time
    bool playOnShown = true;
    SceneObject camera;             // the object the camera keys move (none: no camera track)
    std::vector<CameraKey> cameraKeys;
    std::vector<TimelineToggle> toggles;
    SceneObject skipControl;        // shown while playing, hidden at the end (a skip button)
    Event onEnd;

    // --- run time ---
    void play();   // from the start; a new play may send its own end signal
    void skip();   // to the end at once
    void stop();   // halts without an end signal
    bool playing() const { return playing_; }
    float playTime() const { return time_; }
    int endsSent() const { return endsSent_; }

    void Play() { play(); }
    void Skip() { skip(); }
    void Stop() { stop(); }

protected:
    void onShown() override;
    void onHidden() override;
    void update() override;

private:
    void applyUpTo(float t);
    void finish();

    bool playing_ = false;
    bool endPending_ = false;  // this play has not sent its end signal yet
    float time_ = 0.0f;
    std::size_t nextToggle_ = 0;
    std::vector<std::size_t> order_;  // toggles by time
    int endsSent_ = 0;
};

void registerCinematicTypes(TypeRegistry& registry);

}  // namespace cl
