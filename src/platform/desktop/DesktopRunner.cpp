#include "platform/desktop/DesktopRunner.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/ads/Ads.h"
#include "platform/ads/HouseAdView.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceClock.h"
#include "platform/replay/ReplayRecorder.h"

#include <imgui.h>

#include "platform/ui/UiSystem.h"

namespace cl {

namespace {

// Dedicated graphics memory in MB where the driver tells it (the NVIDIA and AMD extensions);
// 0 when it does not.
int driverGraphicsMemoryMB() {
    // Four values because the ATI query fills four; the NVIDIA one writes just the first. The
    // zeros stand when neither extension is there.
    GLint kb[4] = {0, 0, 0, 0};
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, kb);
    else if (epoxy_has_gl_extension("GL_ATI_meminfo")) glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kb);
    // Both report kilobytes: 8388608 becomes 8192 MB.
    return kb[0] > 0 ? kb[0] / 1024 : 0;
}

}  // namespace

// House ads: banners in their slots and the full-screen ad, drawn as the widgets are.
void DesktopRunner::drawAds(int width, int height) {
    AdSystem* ads = engine_.services().find<AdSystem>();
    HouseAdClient* house = ads ? ads->house() : nullptr;
    closeRect_ = Box{};
    if (!house || !uiRenderer_) return;
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // The dialogs' dim layers up now (in the widgets just drawn) dim the screen's own banners too.
    std::vector<Color> shades;
    if (ui_ && widgetsDrawn_)
        for (const DrawItem& d : ui_->lastDrawList())
            if (d.modal) shades.push_back(d.color);
    HouseAdFrame frame = houseAdFrame(*house, ads->designs(), {w, h}, shades);
    uiRenderer_->drawOver(frame.items, height);
    if (frame.close.w > 0) closeRect_ = Box{frame.close.x, h - frame.close.top(), frame.close.right(), h - frame.close.y};
}

DesktopRunner::DesktopRunner(Engine& engine, const WindowOptions& options, std::filesystem::path screenshotDir,
                             std::filesystem::path spriteDir)
    : engine_(engine), window_(std::make_unique<Window>(options)), screenshotDir_(std::move(screenshotDir)) {
    // The window was made in the initializer list, so its GL context exists before the renderer
    // and the memory query need it.
    renderer_ = std::make_unique<SceneRenderer>();
    if (Device* device = engine_.services().find<Device>()) device->setGraphicsMemoryMB(driverGraphicsMemoryMB());
    ui_ = engine_.services().find<UiSystem>();
    // Without a UiSystem there is no UiRenderer and no event tap, and drawAds returns early.
    if (ui_) {
        uiRenderer_ = std::make_unique<UiRenderer>(window_->sdlWindow(), window_->glContext(), std::move(spriteDir));
        // This callback, the event tap and the render hook all hold this, so the runner must
        // outlive their use.
        uiRenderer_->setExtra([this](int w, int h) {
            drawAds(w, h);
            if (viewerDrawing_) viewerDrawing_(w, h);
        });
        glm::ivec2 size = window_->drawableSize();
        // In drawable pixels, the same units routeEvent converts pointer positions to.
        ui_->setScreenSize({static_cast<float>(size.x), static_cast<float>(size.y)});
        window_->setEventTap(&DesktopRunner::routeEvent, this);
    }
    // The desktop's share sheet is the clipboard.
    if (Device* device = engine_.services().find<Device>())
        device->setClipboard([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    // Drawing is the last step of the engine's frame.
    engine_.addRenderHook([this] {
        // runViewer clears drawing_ while it advances, so engine frames run there draw nothing.
        if (drawing_) draw();
    });
}

void DesktopRunner::draw() {
    if (Device* device = engine_.services().find<Device>()) {
        int chosen = device->qualityLevel();
        if (chosen != chosenQuality_) {
            // A negative chosenQuality_ means no level has been seen yet; the first one is not
            // reported to the governor as a change.
            if (chosenQuality_ >= 0) governor_.choiceChanged();
            chosenQuality_ = chosen;
        }
        // The governor may pick another level than the chosen one, but chosenQuality_ keeps the
        // choice itself, so its adjustments are not mistaken for a new choice.
        renderer_->setQuality(governed_ ? governor_.qualityFor(chosen) : chosen);
        // The game keeps the screen awake while a level runs.
        bool awake = device->sleepTimeout() == sleep_timeout::NeverSleep;
        // Equal values mean the two are out of step: awake wanted with the saver enabled, or not
        // wanted with it disabled. Otherwise SDL is not called.
        if (awake == static_cast<bool>(SDL_IsScreenSaverEnabled())) {
            if (awake) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();
        }
    }
    glm::ivec2 size = window_->drawableSize();
    renderer_->render(engine_, size.x, size.y);
    // Widgets go over the scene, and the overlay over both.
    if (uiRenderer_ && ui_ && widgetsDrawn_) uiRenderer_->render(*ui_, size.x, size.y);
    if (overlay_) overlay_(size.x, size.y);
}

// Pointer and text events also go to the widgets. Returns true only for events that belong to
// the widgets alone (typing into a field).
bool DesktopRunner::routeEvent(const void* ev, void* selfPtr) {
    auto* self = static_cast<DesktopRunner*>(selfPtr);
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    // Not null here: the constructor sets this tap only when ui_ was found.
    UiSystem& ui = *self->ui_;
    glm::ivec2 size = self->window_->drawableSize();
    int winW = 0, winH = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(self->window_->sdlWindow()), &winW, &winH);
    // Mouse events come in window units, which differ from pixels on high-density screens: 2560
    // pixels over a width of 1280 gives 2. A width of 0 falls back to 1.
    float scale = winW > 0 ? static_cast<float>(size.x) / static_cast<float>(winW) : 1.0f;
    // Also turns y upward for the widgets: with scale 2 and height 1440, a mouse y of 100 becomes
    // 1240.
    auto px = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * scale, static_cast<float>(size.y) - static_cast<float>(y) * scale);
    };
    // Finger positions are fractions of the window, so they need the drawable size and not the
    // scale: y 0.25 at height 1440 becomes 1080.
    auto finger = [&](float x, float y) {
        return glm::vec2(x * static_cast<float>(size.x), (1.0f - y) * static_cast<float>(size.y));
    };
    // Back in front after a while away: what keeps its own copy of the time of day takes it again.
    bool restored = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED;
    if (restored || e.type == SDL_APP_DIDENTERFOREGROUND)
        if (DeviceClock* clock = self->engine_.services().find<DeviceClock>()) clock->noteResume();
    // A full-screen ad lies over everything: presses go to it, and its X closes it.
    AdSystem* ads = self->engine_.services().find<AdSystem>();
    HouseAdClient* house = ads ? ads->house() : nullptr;
    if (house && house->overlay() != AdOverlay::None) {
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) {
            // Kept with y downward, unlike px and finger, to match closeRect_.
            glm::vec2 p = e.type == SDL_MOUSEBUTTONDOWN
                              ? glm::vec2(static_cast<float>(e.button.x) * scale, static_cast<float>(e.button.y) * scale)
                              : glm::vec2(e.tfinger.x * static_cast<float>(size.x), e.tfinger.y * static_cast<float>(size.y));
            const Box& r = self->closeRect_;
            if (p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w) {
                // Noted separately because the press itself is swallowed below and goes no
                // further.
                if (ReplayRecorder* rec = findReplayRecorder(self->engine_)) rec->noteAdClose();
                house->close();
            }
        }
        bool pointer = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
                       e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION;
        if (pointer) return true;
        // Keys reach nothing under it either; Escape (a phone's back) is its X. A key let go
        // still goes through, so nothing held from before stays down.
        if (e.type == SDL_KEYDOWN) {
            SDL_Scancode sc = e.key.keysym.scancode;
            // These two pass even under an ad; frame() reads F12 for screenshots.
            if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12) return false;
            // Repeats are swallowed without closing, so holding the key down does not also dismiss
            // an ad that follows.
            if (!e.key.repeat && (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK)) {
                if (ReplayRecorder* rec = findReplayRecorder(self->engine_)) rec->noteAdClose();
                house->close();
            }
            return true;
        }
        // The pad's B is its back: the X of the ad. Its other presses reach nothing under it.
        if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) house->close();
            return true;
        }
    }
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
            // The wheel position is taken from the mouse state, in window units that px converts
            // like the rest.
            SDL_GetMouseState(&x, &y);
            ui.scroll(px(x, y), static_cast<float>(e.wheel.y));
            break;
        }
        // The first finger works the widgets like a mouse; every finger still reaches the input.
        case SDL_FINGERDOWN:
            // A second finger does not begin a new press while one is down.
            if (!ui.pointerIsDown()) ui.pointerDown(finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION: ui.pointerMove(finger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: ui.pointerUp(finger(e.tfinger.x, e.tfinger.y)); break;
        case SDL_TEXTINPUT:
            // Without a focused field the text is passed on.
            if (ui.focusedField()) {
                ui.textInput(e.text.text);
                return true;
            }
            break;
        case SDL_KEYDOWN:
            if (ui.focusedField()) {
                // Backspace and Enter come as key presses and not as text input, so they are
                // handled here.
                if (e.key.keysym.sym == SDLK_BACKSPACE) ui.backspace();
                else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) ui.submit();
                // While a field is edited, other keys are kept from the game, so typing does not
                // also steer it.
                return e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_F11 &&
                       e.key.keysym.sym != SDLK_F12;
            }
            break;
        default: break;
    }
    return false;
}

DesktopRunner::~DesktopRunner() {
    // The clipboard goes with the window's SDL.
    if (Device* device = engine_.services().find<Device>()) device->setClipboard({});
}

void DesktopRunner::frame(float dt) {
    // Events come before the engine's frame so that it sees this frame's input.
    window_->pumpEvents(engine_);
    // The on-screen keyboard (or text events) only while a field is being edited.
    bool wantText = ui_ && ui_->focusedField();
    // SDL is told only when the wish changes, not on each frame.
    if (wantText != textInput_) {
        textInput_ = wantText;
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    engine_.frame(dt);
    // Read after the engine's frame, so the picture is of the frame just drawn, before the swap
    // below.
    if (engine_.input().keyDown(Key::F12)) {
        char name[64];
        std::time_t now = std::time(nullptr);
        std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S", std::localtime(&now));
        // The counter keeps two shots within one second apart: they end in -1.png and -2.png.
        pendingShot_ = screenshotDir_ / (std::string(name) + "-" + std::to_string(++shotCounter_) + ".png");
    }
    takeScreenshotIfAsked();
    window_->swap();
}

void DesktopRunner::takeScreenshotIfAsked() {
    // A non-empty path is the request itself. It is cleared after a failure too, so a shot that
    // cannot be saved is not tried again next frame.
    if (!pendingShot_.empty()) {
        // The back buffer holds this frame until the swap.
        glm::ivec2 size = window_->drawableSize();
        shotError_.clear();
        shotOk_ = saveScreenshot(size.x, size.y, pendingShot_, shotError_);
        if (shotOk_) log::info(str("screenshot saved to ", pendingShot_.string()));
        else log::warn(str("screenshot failed: ", shotError_));
        pendingShot_.clear();
    }
}

void DesktopRunner::runViewer(const std::function<bool(const void*)>& onEvent, const std::function<void(float)>& advance) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!engine_.quitRequested()) {
        auto start = clock::now();
        // Measured from start to start, so it includes the sleep at the end of the previous turn.
        float dt = std::chrono::duration<float>(start - last).count();
        last = start;
        SDL_Event e;
        bool more = true;
        while (more && SDL_PollEvent(&e)) more = e.type != SDL_QUIT && onEvent(&e);
        // A quit event, or onEvent returning false, leaves at once: later events stay queued, and
        // drawing_ has not been touched yet.
        if (!more) return;
        // advance may run several engine frames, or none; the picture is still drawn exactly once,
        // below.
        drawing_ = false;
        advance(dt);
        // Must be restored, or later calls of frame() would swap without drawing.
        drawing_ = true;
        draw();
        takeScreenshotIfAsked();
        window_->swap();
        auto budget = std::chrono::duration<double>(1.0 / 60.0);
        auto spent = clock::now() - start;
        // With 10 ms spent of the 16.7 ms budget, this sleeps about 6.7 ms; an overlong turn goes
        // straight on.
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
}

void DesktopRunner::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    // From here draw() asks the governor for the level to use.
    governed_ = true;
    bool first = true;
    while (!engine_.quitRequested()) {
        auto start = clock::now();
        float dt = std::chrono::duration<float>(start - last).count();
        last = start;
        // dt is the length of the previous frame, and the renderer still has that frame's quality,
        // so the two belong together. The first dt spans just two clock reads and would pass for
        // an extremely fast frame.
        if (!first) governor_.frameTook(dt, renderer_->quality());
        first = false;
        frame(dt);
        // Read after the frame, so a rate changed during it applies at once. At 30 the budget is
        // 33.3 ms; zero or less means no sleep here.
        int fps = engine_.time().targetFrameRate;
        if (fps > 0) {
            auto budget = std::chrono::duration<double>(1.0 / fps);
            auto spent = clock::now() - start;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
}

void DesktopRunner::runFrames(int frames, float frameSeconds) {
    // No clock and no sleep: the engine gets the same step each time, whatever the real speed. A
    // request to quit ends it early.
    for (int i = 0; i < frames && !engine_.quitRequested(); ++i) frame(frameSeconds);
}

}  // namespace cl
