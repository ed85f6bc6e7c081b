/*
 * Rewrites a label with the frame rate and the active scene's path, once per refresh interval. The
 * rate comes from the unscaled length of the current frame alone, not from an average.
 */
#include "services/FpsScript.h"

#include <cmath>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace cl {

std::string activeScenePath(Engine& engine) {
    const std::string& name = engine.scenes().activeScene();
    if (auto* content = engine.services().find<ContentLibrary>(); content && content->sceneExists(name))
        return "scenes/" + name + ".json";
    return name;
}

void FpsScript::update() {
    const Time& t = time();
    if (!(t.unscaledTime > timer)) return;
    // A frame of no length (the very first) has no rate to show.
    float dt = t.unscaledDeltaTime;
    // Cut off, not rounded: a frame of 0.0168 s gives 59.52 and shows 59. The cap of one million
    // keeps the cast in range for extremely short frames.
    long rate = dt > 0.0f ? static_cast<long>(std::trunc(std::min(1.0f / dt, 1.0e6f))) : 0;
    if (fpsText) fpsText->text = std::to_string(rate) + " FPS " + activeScenePath(engine());
    timer = t.unscaledTime + hudRefreshRate;
}

}  // namespace cl
