#include "platform/desktop/DesktopRunner.h"

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/device/Device.h"
#include "platform/ui/UiSystem.h"

namespace cl {

DesktopRunner::DesktopRunner(Engine& engine, const WindowOptions& options, std::filesystem::path screenshotDir,
                             std::filesystem::path spriteDir)
    : engine_(engine), window_(std::make_unique<Window>(options)), screenshotDir_(std::move(screenshotDir)) {
    renderer_ = std::make_unique<SceneRenderer>();
    ui_ = engine_.services().find<UiSystem>();
    if (ui_) {
        uiRenderer_ = std::make_unique<UiRenderer>(window_->sdlWindow(), window_->glContext(), std::move(spriteDir));
        glm::ivec2 size = window_->drawableSize();
        ui_->setScreenSize({static_cast<float>(size.x), static_cast<float>(size.y)});
        window_->setEventTap(&DesktopRunner::routeEvent, this);
    }
    // Drawing is the last step of the engine's frame.
    engine_.addRenderHook([this] {
        if (Device* device = engine_.services().find<Device>()) {
            renderer_->setQuality(device->qualityLevel());
            // The game keeps the screen awake while a level runs.
            bool awake = device->sleepTimeout() == sleep_timeout::NeverSleep;
            if (awake == static_cast<bool>(SDL_IsScreenSaverEnabled())) {
                if (awake) SDL_DisableScreenSaver();
                else SDL_EnableScreenSaver();
            }
        }
        glm::ivec2 size = window_->drawableSize();
        renderer_->render(engine_, size.x, size.y);
        if (uiRenderer_ && ui_) uiRenderer_->render(*ui_, size.x, size.y);
        if (overlay_) overlay_(size.x, size.y);
    });
}

// Pointer and text events also go to the widgets. Returns true only for events that belong to
// the widgets alone (typing into a field).
bool DesktopRunner::routeEvent(const void* ev, void* selfPtr) {
    auto* self = static_cast<DesktopRunner*>(selfPtr);
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    UiSystem& ui = *self->ui_;
    glm::ivec2 size = self->window_->drawableSize();
    int winW = 0, winH = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(self->window_->sdlWindow()), &winW, &winH);
    float scale = winW > 0 ? static_cast<float>(size.x) / static_cast<float>(winW) : 1.0f;
    auto px = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * scale, static_cast<float>(size.y) - static_cast<float>(y) * scale);
    };
    auto finger = [&](float x, float y) {
        return glm::vec2(x * static_cast<float>(size.x), (1.0f - y) * static_cast<float>(size.y));
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) ui.pointerDown(px(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) ui.pointerUp(px(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION: ui.pointerMove(px(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            ui.scroll(px(x, y), static_cast<float>(e.wheel.y));
            break;
        }
        // The first finger works the widgets like a mouse; every finger still reaches the input.
        case SDL_FINGERDOWN:
            if (!ui.pointerIsDown()) ui.pointerDown(finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION: ui.pointerMove(finger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: ui.pointerUp(finger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_TEXTINPUT:
            if (ui.focusedField()) {
                ui.textInput(e.text.text);
                return true;
            }
            break;
        case SDL_KEYDOWN:
            if (ui.focusedField()) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) ui.backspace();
                else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) ui.submit();
                return e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_F11 &&
                       e.key.keysym.sym != SDLK_F12;
            }
            break;
        default: break;
    }
    return false;
}

DesktopRunner::~DesktopRunner() = default;

void DesktopRunner::frame(float dt) {
    window_->pumpEvents(engine_);
    // The on-screen keyboard (or text events) only while a field is being edited.
    bool wantText = ui_ && ui_->focusedField();
    if (wantText != textInput_) {
        textInput_ = wantText;
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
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
