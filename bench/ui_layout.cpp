// The widget pass the renderer runs every frame, and the scripted press, on a menu-sized tree and
// in the game's own gameplay scene while the bus drives.
#include <benchmark/benchmark.h>

#include "PlayScene.h"

#include "platform/core/Engine.h"
#include "platform/graphics/Terrain.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace cl;

// A canvas with `panels` panels, each a grid of 20 level buttons with a label and a lock
// overlay: about panels × 62 widgets.
SceneObject buildMenu(Engine& e, int panels) {
    SceneObject canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    for (int p = 0; p < panels; ++p) {
        SceneObject panel = e.createObject("Panel" + std::to_string(p), canvas);
        panel.addComponent<RectTransform>()->stretch(40, 40, 40, 40);
        panel.addComponent<Panel>();
        auto* g = panel.addComponent<GridLayout>();
        g->cellSize = {160, 160};
        g->spacing = {20, 20};
        g->columns = 5;
        for (int b = 0; b < 20; ++b) {
            SceneObject btn = e.createObject("Level" + std::to_string(b), panel);
            btn.addComponent<RectTransform>();
            btn.addComponent<Image>();
            btn.addComponent<Button>();
            SceneObject lock = e.createObject("Lock", btn);
            lock.addComponent<RectTransform>()->stretch();
            lock.addComponent<Image>();
            SceneObject text = e.createObject("Text", btn);
            text.addComponent<RectTransform>()->stretch();
            text.addComponent<Label>()->text = std::to_string(b + 1);
        }
    }
    return canvas;
}

void BM_DrawList(benchmark::State& state) {
    Engine e;
    UiSystem& ui = installUi(e);
    buildMenu(e, static_cast<int>(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        items = ui.drawList().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DrawList)->Arg(1)->Arg(4)->Arg(16);

void BM_PressByPath(benchmark::State& state) {
    Engine e;
    UiSystem& ui = installUi(e);
    buildMenu(e, 4);
    for (auto _ : state) benchmark::DoNotOptimize(ui.press("/Canvas/Panel3/Level19"));
}
BENCHMARK(BM_PressByPath);

// `press PATH` as a script does it between two frames: the horn, in the middle of the level.
void BM_PressByPathInPlayScene(benchmark::State& state) {
    bench::PlayScene scene("press");
    int pressed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The controls hide while the bus waits at a stop: press while they show.
        SceneObject controls;
        do {
            scene.drivingFrame();
            controls = scene.engine().find("/Canvas/AllControlls");
        } while (!controls.alive() || !controls.shownInHierarchy());
        UiSystem& ui = scene.engine().service<UiSystem>();  // a level started over has a new engine
        state.ResumeTiming();
        PressResult r = ui.press("/Canvas/AllControlls/Horn");
        if (!r) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        ++pressed;
    }
    state.counters["pressed"] = pressed;
}
BENCHMARK(BM_PressByPathInPlayScene)->Unit(benchmark::kMicrosecond);

void BM_TerrainLayerSwap(benchmark::State& state) {
    Engine e;
    auto* t = e.createObject("Terrain").addComponent<Terrain>();
    t->alphamapResolution = static_cast<int>(state.range(0));
    t->layers = {{"grass", {}}, {"dirt", {}}, {"gravel", {}}, {"sand", {}}};
    for (auto _ : state) {
        SplatMap m = t->getAlphamaps(0, 0, t->alphamapWidth(), t->alphamapHeight());
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                m.at(x, y, 1) = std::max(m.at(x, y, 0), m.at(x, y, 1));
                m.at(x, y, 0) = 0.0f;
            }
        t->setAlphamaps(0, 0, m);
    }
}
BENCHMARK(BM_TerrainLayerSwap)->Arg(256)->Arg(512);

void BM_TerrainHeight(benchmark::State& state) {
    Engine e;
    auto* t = e.createObject("Terrain").addComponent<Terrain>();
    t->heightResolution = 513;
    t->size = {1000, 50, 1000};
    t->setHeights(std::vector<float>(513 * 513, 0.5f));
    float x = 0;
    for (auto _ : state) {
        x = x > 999 ? 0 : x + 0.37f;
        benchmark::DoNotOptimize(t->heightAt(x, 1000 - x));
    }
}
BENCHMARK(BM_TerrainHeight);

}  // namespace
