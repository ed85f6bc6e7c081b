// Cost of the save store on the frame path (writes and reads) and of a durable save.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/TempFolder.h"
#include "platform/save/SaveStore.h"

namespace {

// A fresh folder next to the other temporary files, removed afterwards.
struct BenchDir {
    cl::TempFolder folder{"coachline-bench"};
    const std::filesystem::path& path = folder.path();
    BenchDir() {
        if (!folder.made()) std::abort();
    }
};

// About the size of a played game's store.
void fill(cl::SaveStore& store, int keys) {
    for (int i = 0; i < keys; ++i) {
        std::string key = "Key" + std::to_string(i);
        if (i % 10 == 0) store.WriteString(key, "some text " + key);
        else if (i % 10 == 1) store.WriteFloat(key, 0.5f);
        else store.WriteInt(key, i);
    }
}

void BM_WriteInt(benchmark::State& state) {
    BenchDir dir;
    cl::SaveStore store(dir.path);
    fill(store, 100);
    store.WriteInt("Time", 0);
    int32_t v = 0;
    for (auto _ : state) store.WriteInt("Time", ++v);  // a new value every time, as the countdown does
    benchmark::DoNotOptimize(store.ReadInt("Time"));
    store.clear();  // nothing to save on close
}
BENCHMARK(BM_WriteInt);

void BM_ReadInt(benchmark::State& state) {
    BenchDir dir;
    cl::SaveStore store(dir.path);
    fill(store, 100);
    store.WriteInt("TotalEarning", 1200);
    for (auto _ : state) benchmark::DoNotOptimize(store.ReadInt("TotalEarning"));
    store.clear();
}
BENCHMARK(BM_ReadInt);

void BM_Flush100Keys(benchmark::State& state) {
    BenchDir dir;
    cl::SaveStore store(dir.path);
    fill(store, 100);
    int32_t v = 0;
    for (auto _ : state) {
        store.WriteInt("Key2", ++v);  // something to save each time
        if (!store.Flush()) state.SkipWithError("Flush failed");
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(store.file())) + " byte file");
}
BENCHMARK(BM_Flush100Keys)->Unit(benchmark::kMillisecond);

// The store's share of every frame once everything is saved.
void BM_TickNothingUnsaved(benchmark::State& state) {
    BenchDir dir;
    cl::SaveStore store(dir.path);
    fill(store, 100);
    if (!store.Flush()) state.SkipWithError("Flush failed");
    for (auto _ : state) store.tick(1.0 / 60.0);
}
BENCHMARK(BM_TickNothingUnsaved);

// Start-up: a played game's save file read, checked and loaded.
void BM_Load100Keys(benchmark::State& state) {
    BenchDir dir;
    {
        cl::SaveStore store(dir.path);
        fill(store, 100);
    }
    for (auto _ : state) {
        cl::SaveStore store(dir.path, nullptr, cl::SaveStore::Access::ReadOnly);
        benchmark::DoNotOptimize(store.ReadInt("Key2"));
    }
}
BENCHMARK(BM_Load100Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
