// Whole levels of the game's own content played headless by the autopilot to their outcome, as
// `coachline autoplay` plays them (replays recorded, the clock started when the level starts).
// "speedup" is game time over wall time: how many times faster than real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/Log.h"
#include "players/Autopilot.h"
#include "state/ModeSelected.h"

namespace cl {
namespace {

// Arguments: the mode (ModeSelected's value: 0 city, 1 off-road, 2 car park) and the level.
void BM_Autoplay(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("coachline-bench-autoplay-" + std::to_string(::getpid()));
    log::setEcho(false);
    double sim = 0, wall = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AutoplayOptions o;
        o.mode = static_cast<ModeSelected>(state.range(0));
        o.level = static_cast<int>(state.range(1));
        o.dataDir = dir;
        o.contentDir = COACHLINE_SOURCE_CONTENT_DIR;
        o.offline = true;
        o.recordReplays = true;
        AutoplayResult r = runAutoplay(o);
        if (!r.completed()) state.SkipWithError(("not completed: " + r.problem).c_str());
        sim += r.simSeconds;
        wall += r.wallSeconds;
    }
    std::filesystem::remove_all(dir);
    state.counters["speedup"] = sim / std::max(1e-9, wall);
}

void everyLevel(benchmark::internal::Benchmark* b) {
    for (auto [mode, levels] : {std::pair{ModeSelected::OffroadWorld, 5}, std::pair{ModeSelected::Parking, 8},
                                std::pair{ModeSelected::CityMode, 5}})
        for (int level = 0; level < levels; ++level) b->Args({static_cast<int>(mode), level});
}
BENCHMARK(BM_Autoplay)->Apply(everyLevel)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace cl
