// A frame of the game's own gameplay scene while the bus drives (the frame autoplay runs), and a
// frame of a small test level: the countdown, ~180 pending indicator calls, ten walking passengers
// and the bus driving in circles. The test level's game share is its full frame less the same
// frame with the level's behaviours switched off (engine, physics and path followers alone).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "../tests/level/LevelScene.h"
#include "PlayScene.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleService.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"

namespace cl {
namespace {

struct RunningLevel {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("coachline-bench-level-" + std::to_string(::getpid()));
    Engine engine;
    GamePlayScript_* gp = nullptr;

    explicit RunningLevel(bool gameOn) {
        log::setEcho(false);
        std::filesystem::create_directories(dir);
        installGame(engine, GameSetupOptions{.dataDir = dir, .contentDir = dir / "content"});
        engine.service<Device>().overrideReachability(NetworkReachability::NotReachable);
        GameManager::Instance(engine).SelectedMode_ = ModeSelected::OffroadWorld;
        engine.service<SaveStore>().WriteInt("LevelIndex", 9);
        test::LevelSceneOptions so;
        so.playedLevel = 9;
        so.passengers = 0;
        engine.scenes().registerScene("Game_PlayScene", [so](Engine& e) { test::buildLevelScene(e, so); });
        engine.scenes().load("Game_PlayScene");
        engine.frame(1 / 60.0f);
        gp = GamePlayScript_::instance(engine).get();

        // Ten passengers walking a long way round.
        SceneObject root = engine.find("/Level9");
        std::vector<glm::vec3> far;
        for (int i = 0; i < 20; ++i) far.push_back({300.0f + 40.0f * static_cast<float>(i), 0.0f, -300.0f});
        WaypointPath* path = test::makePath(engine, "Long", root, far);
        for (int i = 0; i < 10; ++i) {
            SceneObject p = engine.createObject("Walker" + std::to_string(i), root);
            p.setPosition({300.0f, 0.0f, -250.0f + static_cast<float>(i)});
            auto* f = p.addComponent<PathFollower>();
            f->speed = 1.0f;
            p.addComponent<charcterMovement>();
            f->setPath(path);
            f->startMoving();
        }
        gp->StartEngineClick();
        auto* bus = gp->ActiveVehicle.getComponent<VehicleController>();
        bus->startEngine();
        VehicleInput in;
        in.throttle = 0.4f;
        in.steer = 0.6f;
        bus->drive(in);
        for (int i = 0; i < 200; ++i) engine.frame(1 / 60.0f);  // 3 s: the indicator calls fill up
        if (!gameOn) {
            for (SceneObject r : engine.roots())
                for (Component* c : r.components())
                    if (auto* b = dynamic_cast<GamePlayScript_*>(c)) b->setEnabled(false);
            gp->ActiveVehicle.getComponent<Player>()->setEnabled(false);
            engine.delayedCalls().clear();
        }
    }
    ~RunningLevel() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void frame() {
        if (gp->TotalTime < 10.0f) gp->TotalTime = 250.0f;  // never times out
        engine.frame(1 / 60.0f);
    }
};

// Off-road level 0 of the real content with its on-screen controls, driven by the autopilot.
void BM_PlaySceneFrame(benchmark::State& state) {
    bench::PlayScene scene;
    int restarts = 0;
    for (auto _ : state) {
        scene.frame();
        if (!scene.driving()) {
            state.PauseTiming();
            scene.restart();
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(scene.engine().objectCount());
    state.counters["restarts"] = restarts;
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_RunningLevelFrame(benchmark::State& state) {
    RunningLevel level(true);
    for (auto _ : state) level.frame();
    state.counters["pendingCalls"] = static_cast<double>(level.engine.delayedCalls().pending());
}
BENCHMARK(BM_RunningLevelFrame)->Unit(benchmark::kMicrosecond);

void BM_SameFrameWithoutTheLevelsBehaviours(benchmark::State& state) {
    RunningLevel level(false);
    for (auto _ : state) level.frame();
}
BENCHMARK(BM_SameFrameWithoutTheLevelsBehaviours)->Unit(benchmark::kMicrosecond);

// The game's per-frame steps on their own: one countdown step, one indicator call scheduled and
// one that falls due, as the level controller does every frame.
void BM_LevelControllerStepsAlone(benchmark::State& state) {
    RunningLevel level(true);
    GamePlayScript_* gp = level.gp;
    double now = level.engine.time().time;
    for (auto _ : state) {
        if (gp->TotalTime < 10.0f) gp->TotalTime = 250.0f;
        gp->TimeCalcultion();
        gp->after(3.0f, [gp] { gp->TurnOnIndicators(); });
        now += 1 / 60.0;
        level.engine.delayedCalls().runDue(now);
    }
}
BENCHMARK(BM_LevelControllerStepsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl
