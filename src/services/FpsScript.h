#pragma once
// A frame-rate label: every `hudRefreshRate` seconds of unscaled time it writes the frame rate
// and the path of the scene that runs, "59 FPS scenes/Game_PlayScene.json".

#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace cl {

class FpsScript : public Behaviour {
    CL_COMPONENT(FpsScript)
public:
    Ref<Label> fpsText;
    float hudRefreshRate = 1.0f;

protected:
    void update() override;

private:
    double timer = 0.0;
};

// The path of the scene that runs: its file in the content folder when it has one
// ("scenes/Main_MenuScene.json"), else its name.
std::string activeScenePath(Engine& engine);

}  // namespace cl
