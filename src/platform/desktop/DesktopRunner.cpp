#include "platform/desktop/DesktopRunner.h"

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Screenshot.h"

namespace cl {

DesktopRunner::DesktopRunner(Engine& engine, const WindowOptions& options, std::filesystem::path screenshotDir)
    : engine_(engine), window_(std::make_unique<Window>(options)), screenshotDir_(std::move(screenshotDir)) {
    renderer_ = std::make_unique<SceneRenderer>();
    // Drawing is the last step of the engine's frame.
    engine_.addRenderHook([this] {
        glm::ivec2 size = window_->drawableSize();
        renderer_->render(engine_, size.x, size.y);
        if (overlay_) overlay_(size.x, size.y);
    });
}

DesktopRunner::~DesktopRunner() = default;

void DesktopRunner::frame(float dt) {
    window_->pumpEvents(engine_);
    engine_.frame(dt);
    if (engine_.input().keyDown(Key::F12)) {
        char name[64];
        std::time_t now = std::time(nullptr);
        std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S", std::localtime(&now));
        pendingShot_ = screenshotDir_ / (std::string(name) + "-" + std::to_string(++shotCounter_) + ".png");
    }
    if (!pendingShot_.empty()) {
        // The back buffer holds this frame until the swap.
        glm::ivec2 size = window_->drawableSize();
        shotError_.clear();
        shotOk_ = saveScreenshot(size.x, size.y, pendingShot_, shotError_);
        if (shotOk_) log::info(str("screenshot saved to ", pendingShot_.string()));
        else log::warn(str("screenshot failed: ", shotError_));
        pendingShot_.clear();
    }
    window_->swap();
}

void DesktopRunner::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!engine_.quitRequested()) {
        auto start = clock::now();
        float dt = std::chrono::duration<float>(start - last).count();
        last = start;
        frame(dt);
        int fps = engine_.time().targetFrameRate;
        if (fps > 0) {
            auto budget = std::chrono::duration<double>(1.0 / fps);
            auto spent = clock::now() - start;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
}

void DesktopRunner::runFrames(int frames, float frameSeconds) {
    for (int i = 0; i < frames && !engine_.quitRequested(); ++i) frame(frameSeconds);
}

}  // namespace cl
