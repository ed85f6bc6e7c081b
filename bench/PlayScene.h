#pragma once
// The game's own gameplay scene as autoplay plays it: the real content, a level (off-road level 0
// unless asked) with its on-screen controls, the bus driven by the autopilot. When the level ends
// the scene starts over (outside the timed part), so a benchmark can run as many frames as it
// likes. A window, when a benchmark wants one, comes from `attach` and runs the frames.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "players/Autopilot.h"
#include "level/GamePlayScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"

namespace cl::bench {

class PlayScene {
public:
    // Called on every fresh engine before the level loads; returns how to run one frame.
    using Attach = std::function<std::function<void()>(Engine&)>;

    explicit PlayScene(std::string tag = "play", ModeSelected mode = ModeSelected::OffroadWorld, int level = 0,
                       Attach attach = {})
        : dir_(std::filesystem::temp_directory_path() /
               ("coachline-bench-" + tag + "-" + std::to_string(::getpid()))),
          mode_(mode), level_(level), attach_(std::move(attach)) {
        log::setEcho(false);
        restart();
    }
    ~PlayScene() { teardown(); }

    Engine& engine() { return *engine_; }
    // True while the bus is out on the level's route.
    bool driving() const { return pilot_->phase() == Autopilot::Phase::Driving; }

    // One frame as autoplay runs it: the autopilot's look at the level, then the engine's frame.
    void frame() {
        pilot_->update();
        if (step_) step_();
        else driver_->step(1);
    }
    // A fresh engine on the level, run until the bus has its engine started and drives.
    void restart() {
        teardown();
        std::filesystem::create_directories(dir_);
        engine_ = std::make_unique<Engine>();
        installGame(*engine_, GameSetupOptions{.dataDir = dir_, .contentDir = COACHLINE_SOURCE_CONTENT_DIR,
                                               .offline = true});
        GameManager& gm = GameManager::Instance(engine());
        gm.SelectedMode_ = mode_;
        engine_->service<SaveStore>().WriteInt(gm.levelIndexKey(mode_), level_);
        // A player who has seen the first-time fly-overs: the frames timed are frames of driving.
        engine_->service<SaveStore>().WriteInt("IntroShow", 1);
        engine_->service<SaveStore>().WriteInt("IntroShowCity", 1);
        driver_ = std::make_unique<HeadlessDriver>(*engine_);
        if (attach_) step_ = attach_(*engine_);
        pilot_ = std::make_unique<Autopilot>(*engine_);
        engine_->scenes().load(std::string(gameplayScene(mode_)));
        for (int i = 0; i < 600 && !driving(); ++i) frame();
        // A little way down the road, so the frames timed are frames of driving.
        for (int i = 0; i < 120 && driving(); ++i) frame();
    }
    // Frames of driving: starts over when the level is done.
    void drivingFrame() {
        frame();
        if (!driving()) restart();
    }

private:
    // The window's frame first, the engine last; then the data folder.
    void teardown() {
        step_ = {};
        pilot_.reset();
        driver_.reset();
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    ModeSelected mode_;
    int level_;
    Attach attach_;
    std::function<void()> step_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessDriver> driver_;
    std::unique_ptr<Autopilot> pilot_;
};

}  // namespace cl::bench
