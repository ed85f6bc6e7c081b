#include "app/DesktopGame.h"
#include "app/ReplayWindow.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>

#include "players/Autopilot.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/MixerAudio.h"
#include "platform/device/Device.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "services/Diagnostics.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"

namespace cl::app {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game's services on a fresh engine, at the quality asked for (-1: the device's), with the
// diagnostics readouts that F3 shows and hides; `record`: every level played is recorded.
void setUp(Engine& engine, const DesktopGameOptions& o, int quality = -1, bool record = false) {
    const AppOptions& app = o.app;
    GameSetupOptions g;
    g.recordReplays = record;
    g.dataDir = app.dataDir;
    g.contentDir = app.contentDir;
    g.offline = app.offline;
    g.debugRewards = app.debugRewards;
    installGame(engine, g);
    if (quality >= 0) engine.service<Device>().setQualityLevel(quality);
    installDiagnostics(engine, o.diagnostics);
}

// Drags the mouse as asked, a frame at a time through `playFrame`, over one second. The widgets
// hear the pointer as they hear a real mouse's: every move, and the left button.
void dragForPicture(Engine& engine, const DesktopGameOptions& o, const ScreenshotDrag& d,
                    const std::function<void()>& playFrame) {
    Input& in = engine.input();
    UiSystem* ui = engine.services().find<UiSystem>();
    MouseButton b = d.right ? MouseButton::Right : MouseButton::Left;
    glm::vec2 at(static_cast<float>(o.width) * 0.5f, static_cast<float>(o.height) * 0.5f);
    auto move = [&] {
        in.setMousePosition(at);
        if (ui) ui->pointerMove(at);
    };
    move();
    playFrame();
    in.setMouseButton(b, true);
    if (ui && !d.right) ui->pointerDown(at);
    constexpr int kFrames = 60;
    for (int f = 0; f < kFrames; ++f) {
        at += d.by / static_cast<float>(kFrames);
        move();
        playFrame();
    }
    if (d.hold) return;
    in.setMouseButton(b, false);
    if (ui && !d.right) ui->pointerUp(at);
}

std::unique_ptr<DesktopRunner> openWindow(Engine& engine, const DesktopGameOptions& o, bool forPictures) {
    WindowOptions w;
    w.width = o.width;
    w.height = o.height;
    w.fullscreen = o.fullscreen;
    w.vsync = !forPictures;
    auto runner = std::make_unique<DesktopRunner>(engine, w, o.app.dataDir, o.app.contentDir / "sprites");
    runner->setWidgetsDrawn(!o.sceneOnly);
    // Pictures come out the same every time: loads finish in the frame that asked for them.
    if (forPictures) engine.scenes().setWaitForPreparation(true);
    return runner;
}

// What level selection does: the mode in memory, the level (and the bus) in the saved state;
// then the mode's gameplay scene. False, with a line on stderr, when the content has none.
bool loadLevel(Engine& engine, ModeSelected mode, int level, int bus) {
    GameManager& gm = GameManager::Instance(engine);
    gm.SelectedMode_ = mode;
    SaveStore& store = engine.service<SaveStore>();
    store.WriteInt(gm.levelIndexKey(mode), level);
    if (bus >= 0) store.WriteInt("Vehicle", bus);
    std::string scene(gameplayScene(mode));
    if (!engine.scenes().hasScene(scene) || !engine.scenes().load(scene)) {
        std::cerr << "coachline: the content has no scene " << scene << '\n';
        return false;
    }
    return true;
}

// Runs one more frame and saves it; the exit code.
int finishScreenshot(DesktopRunner& runner, const std::string& out, const std::function<void()>& beforeFrame) {
    runner.requestScreenshot(out);
    if (beforeFrame) beforeFrame();
    runner.runFrames(1, kFrame);
    if (!runner.lastScreenshotOk()) {
        std::cerr << "coachline: " << printable(runner.lastScreenshotError()) << '\n';
        return 1;
    }
    std::cout << printable(out) << '\n';
    return 0;
}

// Runs `body`, turning what it throws (no window, no GL context) into a line and exit code 1.
int guardedRun(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        std::cerr << "coachline: " << printable(e.what()) << '\n';
        return 1;
    }
}

}  // namespace

std::optional<ScreenshotDrag> parseScreenshotDrag(const std::string& text) {
    ScreenshotDrag d;
    std::string rest;
    if (text.rfind("left:", 0) == 0) rest = text.substr(5);
    else if (text.rfind("right:", 0) == 0) rest = text.substr(6), d.right = true;
    else return std::nullopt;
    float x = 0, y = 0;
    char comma = 0, extra = 0;
    if (std::sscanf(rest.c_str(), "%f%c%f%c", &x, &comma, &y, &extra) != 3 || comma != ',') return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e5f || std::abs(y) > 1e5f) return std::nullopt;
    d.by = {x, y};
    return d;
}

int runDesktopGame(const DesktopGameOptions& options) {
    Engine engine;
    setUp(engine, options, -1, /*record=*/true);
    if (ReplayRecorder* rec = findReplayRecorder(engine))
        rec->setViewer([&options](const std::filesystem::path& file) { openReplayWindowBeside(options.app, file); });
    int code = guardedRun([&] {
        auto runner = openWindow(engine, options, false);
        engine.service<AudioSystem>().setBackend(makeMixerAudio());
        if (options.straightIntoLevel) {
            if (!loadLevel(engine, options.mode, options.level, -1)) return 1;
        } else if (!engine.scenes().load(0)) {
            std::cerr << "coachline: the content has no first scene (content/build.json)\n";
            return 1;
        }
        runner->run();
        return 0;
    });
    engine.shutdown();
    if (SaveStore& store = engine.service<SaveStore>(); !store.allSaved()) {
        std::cerr << "coachline: the progress could not be saved: " << store.lastSaveError() << '\n';
        if (code == 0) code = 1;
    }
    return code;
}

// Presses the buttons one after another, `gap` seconds of play apart and `after` seconds after the
// last; false (with a line on stderr) when one cannot be pressed.
static bool pressInTurn(Engine& engine, const std::vector<std::string>& presses, double gap, double after,
                 const std::function<void(double)>& playUntil) {
    for (std::size_t i = 0; i < presses.size(); ++i) {
        PressResult r = engine.service<UiSystem>().press(presses[i]);
        if (!r) {
            std::cerr << "coachline: " << r.message << '\n';
            return false;
        }
        playUntil(engine.time().unscaledTime + (i + 1 < presses.size() ? gap : after));
    }
    return true;
}

int runScreenshot(const DesktopGameOptions& options, const std::string& scene, int frames, const std::string& out,
                  int quality, const std::vector<std::string>& presses, double afterSeconds, double gapSeconds,
                  const std::optional<ScreenshotDrag>& drag) {
    Engine engine;
    setUp(engine, options, quality);
    return guardedRun([&] {
        auto runner = openWindow(engine, options, true);
        if (!engine.scenes().hasScene(scene) || !engine.scenes().load(scene)) {
            std::cerr << "coachline: no scene named '" << printable(scene) << "'\n";
            return 1;
        }
        runner->runFrames(frames - 1, kFrame);
        auto playUntil = [&](double seconds) {
            while (engine.time().unscaledTime + kFrame < seconds && !engine.quitRequested()) runner->runFrames(1, kFrame);
        };
        if (!pressInTurn(engine, presses, gapSeconds, afterSeconds, playUntil)) return 1;
        if (drag) {
            dragForPicture(engine, options, *drag, [&] { runner->runFrames(1, kFrame); });
            playUntil(engine.time().unscaledTime + afterSeconds);
        }
        return finishScreenshot(*runner, out, nullptr);
    });
}

int runLevelScreenshot(const DesktopGameOptions& options, ModeSelected mode, int level, int bus, double atSeconds,
                       const std::string& out, int quality, const std::vector<std::string>& presses,
                       double afterSeconds, double gapSeconds, const std::optional<ScreenshotDrag>& drag) {
    Engine engine;
    setUp(engine, options, quality);
    return guardedRun([&] {
        auto runner = openWindow(engine, options, true);
        if (!loadLevel(engine, mode, level, bus)) return 1;
        Autopilot pilot(engine);
        auto playUntil = [&](double seconds) {
            while (engine.time().unscaledTime + kFrame < seconds && !engine.quitRequested()) {
                pilot.update();
                runner->runFrames(1, kFrame);
            }
        };
        playUntil(atSeconds);
        if (!pressInTurn(engine, presses, gapSeconds, afterSeconds, playUntil)) return 1;
        if (drag) {
            dragForPicture(engine, options, *drag, [&] {
                pilot.update();
                runner->runFrames(1, kFrame);
            });
            playUntil(engine.time().unscaledTime + afterSeconds);
        }
        return finishScreenshot(*runner, out, [&] { pilot.update(); });
    });
}

}  // namespace cl::app
