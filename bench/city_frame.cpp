// A city level of the game's own content in play, headless, with the autopilot at the wheel: the
// frame with 30 traffic cars on the lanes and 40 walkers on the pavements. (Whole levels played
// against the clock are in autoplay.cpp.)
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include "PlayScene.h"
#include "level/CityLevelsHandler.h"
#include "platform/paths/WaypointPath.h"
#include "platform/traffic/Traffic.h"

namespace cl {
namespace {

constexpr int kCars = 30, kWalkers = 40;

SceneObject cityRoot(Engine& e) {
    GamePlayScript_* gp = GamePlayScript_::instance(e).get();
    return gp->LevelCity[static_cast<std::size_t>(gp->LevelIndex)].PlayerStartPoint.parent();
}

// Cars or walkers out in the town (their templates are hidden).
int outInTown(Engine& e, const char* tag) {
    int n = 0;
    for (SceneObject c : e.findWithTag(tag))
        if (c.shownInHierarchy()) ++n;
    return n;
}

// More walkers on the level's own paths, and lanes that keep their share of the cars coming.
void fillTown(bench::PlayScene& scene) {
    Engine& e = scene.engine();
    SceneObject root = cityRoot(e);
    auto* handler = root.getComponent<CityLevelsHandler>();
    int walkers = static_cast<int>(handler->walkers().size());
    for (int i = 0; walkers < kWalkers; ++i, ++walkers) {
        WaypointPath* path = handler->paths_[static_cast<std::size_t>(i) % handler->paths_.size()].get();
        SceneObject w = e.instantiate(handler->Npcs_[static_cast<std::size_t>(i) % handler->Npcs_.size()],
                                      path->object().position(), glm::quat(1, 0, 0, 0), root);
        w.getComponent<PathFollower>()->setPath(path);
        w.show();
    }
    std::vector<TrafficSpawner*> spawners;
    std::function<void(SceneObject)> find = [&](SceneObject o) {
        if (auto* s = o.getComponent<TrafficSpawner>()) spawners.push_back(s);
        for (int i = 0; i < o.childCount(); ++i) find(o.child(i));
    };
    find(root);
    for (TrafficSpawner* s : spawners) {
        s->maxCars = (kCars + static_cast<int>(spawners.size()) - 1) / static_cast<int>(spawners.size());
        s->spawnInterval = 1.0f;
    }
    // Long enough for the lanes to fill, short of the first stop's hold.
    for (int i = 0; i < 60 * 12 && scene.driving(); ++i) scene.frame();
}

void BM_CityFrameInTraffic(benchmark::State& state) {
    bench::PlayScene scene("city", ModeSelected::CityMode, static_cast<int>(state.range(0)));
    fillTown(scene);
    double cars = 0, walkers = 0;
    long counted = 0;
    for (auto _ : state) {
        scene.frame();
        if (!scene.driving()) {
            state.PauseTiming();
            scene.restart();
            fillTown(scene);
            state.ResumeTiming();
        }
        if ((++counted & 255) == 0) {
            state.PauseTiming();
            cars += outInTown(scene.engine(), "TrafficCar");
            walkers += outInTown(scene.engine(), "NPC");
            state.ResumeTiming();
        }
    }
    const double samples = std::max(1.0, static_cast<double>(counted / 256));
    state.counters["cars"] = cars / samples;
    state.counters["walkers"] = walkers / samples;
}
BENCHMARK(BM_CityFrameInTraffic)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl
