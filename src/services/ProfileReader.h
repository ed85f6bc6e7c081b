#pragma once
// A multi-line performance readout: frame time, frame rate and its running average, and the
// memory figures (graphics, system, the process's resident set and the heap's totals), written
// once a second. The first reader keeps itself across scene loads; a later one, in the scene
// loaded next, removes itself at once, so the average runs on across scenes.

#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace cl {

class ProfileReader : public Behaviour {
    CL_COMPONENT(ProfileReader)
public:
    Ref<Label> txt;  // none: the first refresh makes the "FPS Display" for it

    // The class-level instance: the one reader kept across scene loads.
    static Ref<ProfileReader>& profileReader(Engine& engine);

    // What the readout is working with now (tests).
    int refreshes() const { return static_cast<int>(framesavtick); }
    float averageFps() const { return framesavtick > 0.0f ? framesav / framesavtick : 0.0f; }
    const std::string& text() const { return SB; }

protected:
    void awake() override;
    void update() override;
    void onShown() override;
    void onHidden() override;

private:
    void refresh(double now);

    std::string SB;
    float updateInterval = 1.0f;
    double lastInterval = 0.0;
    float frames = 0.0f;
    float framesavtick = 0.0f;
    float framesav = 0.0f;
    SceneObject display_;  // the "FPS Display" made for a missing label
    bool started_ = false;
};

}  // namespace cl
