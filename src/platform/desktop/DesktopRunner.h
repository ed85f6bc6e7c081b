#pragma once
// Runs an engine in a desktop window: events in, a frame, the scene and the UI drawn, swap.
// The loop keeps to the engine's target frame rate and ends when the engine asks to quit.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/FrameGovernor.h"
#include "platform/desktop/Window.h"

namespace cl {

class Engine;
class SceneRenderer;
class UiRenderer;
class UiSystem;

class DesktopRunner {
public:
    // Opens the window (throws std::runtime_error when it cannot) and hooks drawing into the
    // engine's render step. Screenshots taken with F12 go to screenshotDir.
    // Widgets are drawn and get the pointer when the engine has a UiSystem; sprites come from
    // spriteDir.
    DesktopRunner(Engine& engine, const WindowOptions& options, std::filesystem::path screenshotDir,
                  std::filesystem::path spriteDir = {});
    ~DesktopRunner();

    // Until the engine asks to quit (the window closed, the game quit). Frames that keep missing
    // their time lower the quality drawn (see FrameGovernor).
    void run();
    // Exactly `frames` frames of `frameSeconds` each, as fast as possible (screenshots, tests).
    void runFrames(int frames, float frameSeconds);
    // The next frame drawn is saved as a PNG (read before the buffers swap). The result of the
    // last one taken: lastScreenshotOk() and lastScreenshotError().
    void requestScreenshot(std::filesystem::path file) { pendingShot_ = std::move(file); }
    bool lastScreenshotOk() const { return shotOk_; }
    const std::string& lastScreenshotError() const { return shotError_; }

    Window& window() { return *window_; }
    SceneRenderer& renderer() { return *renderer_; }
    UiRenderer* uiRenderer() { return uiRenderer_.get(); }
    // Extra drawing after the scene (the UI layer); called with the drawable size.
    void setOverlay(std::function<void(int, int)> draw) { overlay_ = std::move(draw); }

    // --- watching a replay ---
    // Until the engine asks to quit or onEvent returns false: every window event goes to onEvent
    // (none reaches the engine), then advance(realSeconds) runs as many engine frames as it likes,
    // and the last of them is drawn once, with `viewerDrawing` (ImGui draw lists) on top.
    void runViewer(const std::function<bool(const void* sdlEvent)>& onEvent,
                   const std::function<void(float)>& advance);
    void setViewerDrawing(std::function<void(int, int)> draw) { viewerDrawing_ = std::move(draw); }
    // While set, engine frames draw nothing (a replay playing ahead).
    void setDrawing(bool on) { drawing_ = on; }
    // Off: frames show the 3D scene alone, for pictures of it (the widgets still work).
    void setWidgetsDrawn(bool on) { widgetsDrawn_ = on; }

private:
    void frame(float dt);
    void draw();
    void takeScreenshotIfAsked();
    static bool routeEvent(const void* sdlEvent, void* self);
    void drawAds(int width, int height);
    Engine& engine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<UiRenderer> uiRenderer_;
    UiSystem* ui_ = nullptr;
    bool textInput_ = false;
    FrameGovernor governor_;
    bool governed_ = false;  // only the real-time loop; fixed runs draw what was chosen
    int chosenQuality_ = -1;
    struct Box {
        float x = 0, y = 0, z = 0, w = 0;  // left, top, right, bottom in pixels
    } closeRect_;
    std::filesystem::path screenshotDir_;
    std::function<void(int, int)> overlay_;
    std::function<void(int, int)> viewerDrawing_;
    bool drawing_ = true;
    bool widgetsDrawn_ = true;
    int shotCounter_ = 0;
    std::filesystem::path pendingShot_;
    bool shotOk_ = false;
    std::string shotError_;
};

}  // namespace cl
