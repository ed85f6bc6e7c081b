#include "app/DesktopGame.h"

#include <iostream>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/MixerAudio.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"

namespace cl::app {
namespace {

GameSetupOptions setupFor(const AppOptions& app) {
    GameSetupOptions g;
    g.dataDir = app.dataDir;
    g.contentDir = app.contentDir;
    g.offline = app.offline;
    return g;
}

}  // namespace

int runDesktopGame(const DesktopGameOptions& options) {
    Engine engine;
    installGame(engine, setupFor(options.app));
    try {
        WindowOptions w;
        w.width = options.width;
        w.height = options.height;
        w.fullscreen = options.fullscreen;
        DesktopRunner runner(engine, w, options.app.dataDir, options.app.contentDir / "sprites");
        engine.service<AudioSystem>().setBackend(makeMixerAudio());
        if (options.straightIntoLevel) {
            // What level selection does: the mode in memory, the level in the saved state.
            GameManager& gm = GameManager::Instance();
            gm.SelectedMode_ = options.mode;
            engine.service<SaveStore>().WriteInt(gm.levelIndexKey(options.mode), options.level);
            std::string scene(gameplayScene(options.mode));
            if (!engine.scenes().hasScene(scene) || !engine.scenes().load(scene)) {
                std::cerr << "coachline: the content has no scene " << scene << '\n';
                return 1;
            }
        } else if (!engine.scenes().load(0)) {
            std::cerr << "coachline: the content has no first scene (content/build.json)\n";
            return 1;
        }
        runner.run();
    } catch (const std::exception& e) {
        std::cerr << "coachline: " << e.what() << '\n';
        return 1;
    }
    engine.shutdown();
    return 0;
}

int runScreenshot(const DesktopGameOptions& options, const std::string& scene, int frames, const std::string& out,
                  int quality) {
    Engine engine;
    installGame(engine, setupFor(options.app));
    if (quality >= 0) engine.service<Device>().setQualityLevel(quality);
    try {
        WindowOptions w;
        w.width = options.width;
        w.height = options.height;
        w.vsync = false;
        DesktopRunner runner(engine, w, options.app.dataDir, options.app.contentDir / "sprites");
        if (!engine.scenes().hasScene(scene) || !engine.scenes().load(scene)) {
            std::cerr << "coachline: no scene named '" << scene << "'\n";
            return 1;
        }
        engine.scenes().setWaitForPreparation(true);  // the same picture every time
        runner.runFrames(frames - 1, 1.0f / 60.0f);
        runner.requestScreenshot(out);
        runner.runFrames(1, 1.0f / 60.0f);
        if (!runner.lastScreenshotOk()) {
            std::cerr << "coachline: " << runner.lastScreenshotError() << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "coachline: " << e.what() << '\n';
        return 1;
    }
    std::cout << out << '\n';
    return 0;
}

}  // namespace cl::app
