// Frame time of the desktop renderer at 1280x720: 2,000 meshes and a full UI per quality level;
// every off-road, parking and city level of the game's own content played by the autopilot at
// quality 2; and, for reference, a window that only clears and swaps. Needs a display: run under
// `xvfb-run -a -s "-screen 0 1280x720x24"` (software GL there; LP_NUM_THREADS=2 is a small
// machine's two rendering threads).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "PlayScene.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/core/Allocator.h"
#include "platform/graphics/Mesh.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace cl {
namespace {

// As the game's own main does, before any thread starts.
const bool kAllocatorSetUp = (setUpAllocator(), true);

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void buildScene(Engine& e) {
    SceneObject cam = e.createObject("Camera");
    cam.setPosition({0, 12, -60});
    cam.setRotation(glm::quat(glm::radians(glm::vec3(12, 0, 0))));
    cam.addComponent<Camera>()->farClip = 600.0f;
    e.createObject("Sun").addComponent<SunLight>();
    e.createObject("Sky").addComponent<Sky>();
    e.createObject("Fog").addComponent<Fog>();
    auto* ground = e.createObject("Ground").addComponent<Mesh>();
    ground->shape = MeshShape::Plane;
    ground->size = {800, 1, 800};
    const MeshShape shapes[] = {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Box};
    for (int i = 0; i < 2000; ++i) {
        SceneObject o = e.createObject("Prop");
        o.setPosition({static_cast<float>((i % 50) * 8 - 200), 1.0f, static_cast<float>((i / 50) * 8)});
        auto* m = o.addComponent<Mesh>();
        m->shape = shapes[i % 4];
        m->size = {2, 2 + (i % 3), 2};
        m->material.color = {0.3f + 0.1f * (i % 5), 0.5f, 0.3f, 1.0f};
    }
    // A full screen of widgets: panels, labels, buttons.
    SceneObject canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>()->referenceResolution = {1280, 720};
    for (int i = 0; i < 60; ++i) {
        SceneObject w = e.createObject("Widget", canvas);
        auto* rt = w.addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {20.0f + (i % 10) * 124.0f, 20.0f + (i / 10) * 110.0f};
        rt->sizeDelta = {110, 90};
        w.addComponent<Panel>()->color = {0.1f, 0.15f, 0.2f, 0.7f};
        SceneObject t = e.createObject("Text", w);
        t.addComponent<RectTransform>()->stretch();
        auto* label = t.addComponent<Label>();
        label->text = "Label " + std::to_string(i);
        label->fontSize = 22;
    }
}

void BM_RenderFrame(benchmark::State& state) {
    if (!Window::displayAvailable()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Engine engine;
    installUi(engine);
    WindowOptions w;
    w.vsync = false;
    DesktopRunner runner(engine, w, "/tmp");
    runner.renderer().setQuality(static_cast<int>(state.range(0)));
    buildScene(engine);
    runner.runFrames(3, 1 / 60.0f);
    for (auto _ : state) {
        runner.runFrames(1, 1 / 60.0f);
        glFinish();  // the frame is done, not just queued
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawn"] = runner.renderer().stats().meshesDrawn;
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least a frame can cost in this window: clear, finish, swap.
void BM_ClearAndSwap(benchmark::State& state) {
    if (!Window::displayAvailable()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    WindowOptions w;
    w.vsync = false;
    Window window(w);
    for (auto _ : state) {
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        window.swap();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// A level of the game in its window while the autopilot drives: the game's frame, the scene and
// the widgets drawn, the swap. Arguments: mode (0 off-road, 1 parking, 2 city), level, quality (2 for
// every level; 1, without shadows, for off-road level 0 beside it).
void BM_PlayLevelWindowed(benchmark::State& state) {
    if (!Window::displayAvailable()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    ModeSelected mode = state.range(0) == 0   ? ModeSelected::OffroadWorld
                        : state.range(0) == 1 ? ModeSelected::Parking
                                              : ModeSelected::CityMode;
    int quality = static_cast<int>(state.range(2));
    std::weak_ptr<DesktopRunner> current;  // of the engine playing now, for its renderer's figures
    bench::PlayScene scene("window", mode, static_cast<int>(state.range(1)), [quality, &current](Engine& e) {
        e.service<Device>().setQualityLevel(quality);
        WindowOptions w;
        w.vsync = false;
        auto runner = std::make_shared<DesktopRunner>(e, w, "/tmp");
        current = runner;
        e.scenes().setWaitForPreparation(true);
        return std::function<void()>([runner] {
            runner->runFrames(1, 1 / 60.0f);
            glFinish();  // the frame is done, not just queued
        });
    });
    double cpu = 0.0, meshes = 0.0, triangles = 0.0, draws = 0.0;
    for (auto _ : state) {
        double before = processCpuSeconds();
        scene.frame();
        cpu += processCpuSeconds() - before;
        if (auto runner = current.lock()) {
            const RenderStats& s = runner->renderer().stats();
            meshes += s.meshesDrawn;
            triangles += s.triangles + s.terrainTriangles;
            draws += s.drawCalls;
        }
        if (!scene.driving()) {
            state.PauseTiming();
            scene.restart();
            state.ResumeTiming();
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The processor time of every thread (the rasteriser's included) a frame: what the frame
    // costs, less swayed than the wall clock by other work on the machine.
    double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["cpu_ms"] = cpu * 1000.0 / frames;
    // What an average frame drew: meshes in view, their triangles, and draw calls.
    state.counters["meshes"] = meshes / frames;
    state.counters["tris"] = triangles / frames;
    state.counters["draws"] = draws / frames;
}
BENCHMARK(BM_PlayLevelWindowed)
    ->ArgsProduct({{0}, {0, 1, 2, 3, 4}, {2}})
    ->ArgsProduct({{1}, {0, 1, 2, 3, 4, 5, 6, 7}, {2}})
    ->ArgsProduct({{2}, {0, 1, 2, 3, 4}, {2}})
    ->Args({0, 0, 1})
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cl
