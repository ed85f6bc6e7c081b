// Reading and building a 5,000-object scene file, and how long the frame that builds it takes
// when the scene is loaded asynchronously.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/content/ContentLibrary.h"
#include "platform/content/Event.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "setup/GameSetup.h"
#include "setup/LevelChoice.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

// Times the steps that turn scene text into live objects, each against the same generated content
// folder or the game's own. BenchDoor is the component that content names, and its registered
// fields cover plain values, object and component references, an audio clip and an event. A
// ContentLibrary first prepares text into a blueprint, then builds that into an Engine, and
// runPendingStarts finishes the job. The benchmarks time these stages apart, together, or spread
// over frames by an asynchronous load. Two more use the game's real scene, and the last fills a
// bare type registry.
class BenchDoor : public Behaviour {
    CL_COMPONENT(BenchDoor)
public:
    int Number = 0;
    float Speed = 0;
    std::string Label;
    SceneObject Panel;
    Ref<BenchDoor> Peer;
    AudioClip Click;
    Event onOpen;
    // Not registered as a field, so content cannot set it; awake and Open both raise it.
    int opened = 0;
    void Open() { ++opened; }

protected:
    void awake() override { ++opened; }
};

// These strings are the keys and the call name used in the JSON that BigContent writes, so a
// rename here must be made there too. Open is registered as an op because the template's onOpen
// event calls it as BenchDoor.Open.
void registerBenchTypes(TypeRegistry& r) {
    r.add<BenchDoor>("BenchDoor")
        .field("Number", &BenchDoor::Number)
        .field("Speed", &BenchDoor::Speed)
        .field("Label", &BenchDoor::Label)
        .field("Panel", &BenchDoor::Panel)
        .field("Peer", &BenchDoor::Peer)
        .field("Click", &BenchDoor::Click)
        .field("onOpen", &BenchDoor::onOpen)
        .op("Open", &BenchDoor::Open);
}

// Filled once, on the first call, then shared as const by the libraries of the benchmarks that use
// it, so registration stays out of their timed loops.
std::shared_ptr<const TypeRegistry> benchTypes() {
    static const std::shared_ptr<const TypeRegistry> types = [] {
        auto r = std::make_shared<TypeRegistry>();
        registerBenchTypes(*r);
        return r;
    }();
    return types;
}

// A content folder with one template of five objects and a scene of 1,000 copies of it.
struct BigContent {
    fs::path dir;
    std::string sceneText;
    BigContent() {
        // The process id keeps two runs at the same time from writing to, or deleting, each
        // other's folder.
        dir = fs::temp_directory_path() / ("coachline-bench-content-" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        std::ofstream(dir / "templates/stop.json") << R"({
            "name": "Stop", "tag": "BusStop",
            "components": [{"type": "BenchDoor", "Number": 1, "Speed": 2.5, "Label": "stop",
                            "Panel": "Sign", "Peer": "Door", "Click": "audio:click",
                            "onOpen": [{"target": "Door", "call": "BenchDoor.Open"}]}],
            "children": [{"name": "Sign", "position": [0, 2, 0]},
                         {"name": "Door", "components": [{"type": "BenchDoor", "Number": 2}]},
                         {"name": "Seat"}, {"name": "Seat"}]})";
        std::ostringstream s;
        s << R"({"objects": [{"name": "Town", "children": [)";
        // Each copy gets its own place, heading and Number, so no two entries are the same text.
        // The heading wraps at 360: Stop725 is turned 5 degrees. Every Peer is an absolute path to
        // the one door under Stop0, so the build has 1,000 references across the tree to resolve.
        for (int i = 0; i < 1000; ++i) {
            if (i) s << ",";
            s << R"({"name": "Stop)" << i << R"(", "template": "stop", "position": [)" << i << R"(, 0, 3],
                  "rotation": [0, )" << (i % 360) << R"(, 0], "components": [{"type": "BenchDoor", "Number": )" << i
              << R"(, "Peer": "/Town/Stop0/Door"}]})";
        }
        s << "]}]}";
        sceneText = s.str();
        std::ofstream(dir / "scenes/Big.json") << sceneText;
        std::ofstream(dir / "scenes/Small.json") << R"({"objects": [{"name": "Small"}]})";
        // The order matters: the asynchronous benchmark loads by index, and 1 is Big.
        std::ofstream(dir / "build.json") << R"({"scenes": ["Small", "Big"]})";
    }
    // Uses the error_code form because an exception leaving a destructor would end the process.
    ~BigContent() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Written on first use and kept until the program exits, so the benchmarks share one copy and a
// filtered run that needs none writes none.
BigContent& bigContent() {
    static BigContent c;
    return c;
}

void BM_PrepareScene5000(benchmark::State& state) {
    auto& c = bigContent();
    ContentLibrary lib(c.dir, benchTypes());
    for (auto _ : state) {
        std::vector<ContentProblem> problems;
        auto bp = lib.prepareSceneText("scenes/Big.json", c.sceneText, problems);
        // 1,000 stops of five objects each, plus Town above them, make 5,001 nodes. A change to
        // the template or the loop must change this number too.
        if (!bp || bp->nodes.size() != 5001) state.SkipWithError("scene did not prepare");
        benchmark::DoNotOptimize(bp);
    }
}
BENCHMARK(BM_PrepareScene5000)->Unit(benchmark::kMillisecond);

// The engine's creation, the preparation and the teardown all fall in paused stretches, leaving
// the build and the first starts on the clock.
void BM_BuildScene5000(benchmark::State& state) {
    auto& c = bigContent();
    ContentLibrary lib(c.dir, benchTypes());
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        std::vector<ContentProblem> problems;
        auto bp = lib.prepareSceneText("scenes/Big.json", c.sceneText, problems);
        state.ResumeTiming();
        lib.build(*engine, *bp);
        engine->runPendingStarts();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildScene5000)->Unit(benchmark::kMillisecond);

void BM_ParseAndBuildScene5000(benchmark::State& state) {
    auto& c = bigContent();
    ContentLibrary lib(c.dir, benchTypes());
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        state.ResumeTiming();
        std::vector<ContentProblem> problems;
        auto bp = lib.prepareScene("Big", problems);  // reads the file too
        lib.build(*engine, *bp);
        engine->runPendingStarts();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseAndBuildScene5000)->Unit(benchmark::kMillisecond);

// An asynchronous load of the big scene over a running one of the same size: the longest frame.
void BM_AsyncLoadLongestFrame(benchmark::State& state) {
    auto& c = bigContent();
    log::setEcho(false);
    double worst = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine engine;
        HeadlessDriver driver(engine);
        // This engine resolves component names through its own registry, so BenchDoor has to be
        // added here before Big is loaded.
        registerBenchTypes(typeRegistry(engine));
        installContent(engine, c.dir);
        engine.scenes().load("Big");
        // These frames run before the clock resumes, so the first scene's own load never counts
        // towards the longest frame.
        driver.step(2);
        engine.scenes().setWaitForPreparation(false);  // as in a window
        state.ResumeTiming();
        auto op = engine.scenes().loadAsync(1);
        double longest = 0;
        int n = 0;
        while (!op->isDone()) {
            auto t0 = std::chrono::steady_clock::now();
            driver.step(1);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            longest = std::max(longest, ms);
            ++n;
            // Comes after the frame's time is taken, so the pause is not part of ms.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (op->failed()) state.SkipWithError("load failed");
        worst = std::max(worst, longest);
        frames += n;
    }
    state.counters["longest_frame_ms"] = worst;
    // Averaged over iterations while the longest frame is the maximum of them all: five loads of
    // 40 frames each report 40.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AsyncLoadLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The game's own gameplay scene read and prepared from its file, as a level's load does, and
// the level count the command line asks of it first.
void BM_PrepareGameplayScene(benchmark::State& state) {
    ContentLibrary lib(COACHLINE_SOURCE_CONTENT_DIR, gameTypes());
    for (auto _ : state) {
        std::vector<ContentProblem> problems;
        auto bp = lib.prepareScene("Game_PlayScene", problems);
        if (!bp) state.SkipWithError("scene did not prepare");
        benchmark::DoNotOptimize(bp);
    }
}
BENCHMARK(BM_PrepareGameplayScene)->Unit(benchmark::kMillisecond);

void BM_CountOffroadLevels(benchmark::State& state) {
    ContentLibrary lib(COACHLINE_SOURCE_CONTENT_DIR, gameTypes());
    for (auto _ : state) {
        std::string problem;
        auto choices = levelChoices(lib, ModeSelected::OffroadWorld, problem);
        // A count of zero is an error as well, since the figure would then be for a search that
        // found nothing.
        if (!choices || choices->levels == 0) state.SkipWithError("no levels counted");
        benchmark::DoNotOptimize(choices);
    }
}
BENCHMARK(BM_CountOffroadLevels)->Unit(benchmark::kMillisecond);

// What every game pays at start-up, now that each engine registers its types.
void BM_RegisterGameTypes(benchmark::State& state) {
    // A new registry each time, so no pass registers into one that is already filled.
    for (auto _ : state) {
        TypeRegistry r;
        registerGameTypes(r);
        benchmark::DoNotOptimize(r.find("GamePlayScript_"));
    }
}
BENCHMARK(BM_RegisterGameTypes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl
