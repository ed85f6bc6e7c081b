// A frame of the engine core: idle behaviours, objects with nothing to do each frame (static
// meshes), live sequences and delayed calls. Delayed calls are timed at a steady state, beside a
// bare binary heap doing the same work, the least such a queue can cost.
#include <benchmark/benchmark.h>

#include <functional>
#include <queue>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/graphics/Mesh.h"

namespace cl {
namespace {

class Idle : public Behaviour {
    CL_COMPONENT(Idle)
protected:
    void update() override {}
};

class Waiter : public Behaviour {
    CL_COMPONENT(Waiter)
public:
    TimedSequence loop() {
        for (;;) co_await waitSeconds(0.5f);
    }
    // Like the level's indicator update: one call a frame, three seconds ahead.
    void reschedule() {
        after(3.0f, [this] { reschedule(); });
    }
};

void BM_FrameWithIdleBehavioursSequencesAndDelayedCalls(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) engine.createObject("idle").addComponent<Idle>();
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 200; ++i) waiters.push_back(engine.createObject("w").addComponent<Waiter>());
    for (Waiter* w : waiters) w->startSequence(w->loop());
    engine.frame(1 / 60.0f);
    // 200 pending calls, spread over the next three seconds.
    for (int i = 0; i < 200; ++i) {
        waiters[static_cast<std::size_t>(i)]->after(3.0f * static_cast<float>(i) / 200.0f,
                                                    [w = waiters[static_cast<std::size_t>(i)]] { w->reschedule(); });
    }
    for (auto _ : state) engine.frame(1 / 60.0f);
    state.counters["sequences"] = static_cast<double>(engine.sequencer().liveCount());
    state.counters["delayed"] = static_cast<double>(engine.delayedCalls().pending());
}
BENCHMARK(BM_FrameWithIdleBehavioursSequencesAndDelayedCalls)->Unit(benchmark::kMicrosecond);

// A frame of an engine holding nothing but this many objects; the reference for the two below.
void BM_FrameOfEmptyObjects(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.createObject("o");
    for (auto _ : state) engine.frame(1 / 60.0f);
}
BENCHMARK(BM_FrameOfEmptyObjects)->Arg(0)->Arg(16000)->Unit(benchmark::kMicrosecond);

// Behaviours that do have a per-frame step (an empty one): each costs its call.
void BM_FrameWithIdleBehaviours(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.createObject("idle").addComponent<Idle>();
    engine.frame(1 / 60.0f);
    for (auto _ : state) engine.frame(1 / 60.0f);
}
BENCHMARK(BM_FrameWithIdleBehaviours)->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// Scenery: meshes under a few parents, as a level's props are. They have no per-frame step, so
// they should cost a frame nothing.
void BM_FrameWithStaticMeshes(benchmark::State& state) {
    Engine engine;
    SceneObject group;
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 100 == 0) group = engine.createObject("Props");
        SceneObject o = engine.createObject("Rock", group);
        o.setPosition({static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)});
        o.addComponent<Mesh>();
    }
    engine.frame(1 / 60.0f);
    for (auto _ : state) engine.frame(1 / 60.0f);
}
BENCHMARK(BM_FrameWithStaticMeshes)->Arg(16000)->Unit(benchmark::kMicrosecond);

constexpr int kPending = 10000;
constexpr double kFrame = 1.0 / 60.0;

// The reference: a binary heap of (due, sequence) and a std::function each, nothing more.
class BareHeap {
public:
    void push(double due, std::function<void()> fn) { heap_.push({due, seq_++, std::move(fn)}); }
    void runDue(double now) {
        while (!heap_.empty() && heap_.top().due <= now) {
            std::function<void()> fn = heap_.top().fn;
            heap_.pop();
            fn();
        }
    }
    std::size_t size() const { return heap_.size(); }

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
        bool operator<(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    std::priority_queue<Entry> heap_;
    std::uint64_t seq_ = 0;
};

// 10,000 pending calls, one falling due each frame; each reschedules itself 10,000 frames on,
// so the queue stays at 10,000 for as long as the benchmark runs.
void BM_DelayedCallsOneDuePerFrame(benchmark::State& state) {
    Engine engine;
    DelayedCalls& calls = engine.delayedCalls();
    Waiter* w = engine.createObject("w").addComponent<Waiter>();
    double now = 0.0;
    long ran = 0;
    std::function<void()> again;
    again = [&] {
        ++ran;
        calls.schedule(now + kPending * kFrame, w->object(), w->id(), again);
    };
    for (int i = 1; i <= kPending; ++i) calls.schedule(i * kFrame - kFrame / 2, w->object(), w->id(), again);
    for (auto _ : state) {
        now += kFrame;
        calls.runDue(now);
    }
    state.counters["pending"] = static_cast<double>(calls.pending());
    state.counters["ranPerFrame"] = static_cast<double>(ran) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DelayedCallsOneDuePerFrame);

// The same with the bare heap.
void BM_BareHeapOneDuePerFrame(benchmark::State& state) {
    BareHeap heap;
    double now = 0.0;
    long ran = 0;
    std::function<void()> again;
    again = [&] {
        ++ran;
        heap.push(now + kPending * kFrame, again);
    };
    for (int i = 1; i <= kPending; ++i) heap.push(i * kFrame - kFrame / 2, again);
    for (auto _ : state) {
        now += kFrame;
        heap.runDue(now);
    }
    state.counters["pending"] = static_cast<double>(heap.size());
    state.counters["ranPerFrame"] = static_cast<double>(ran) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareHeapOneDuePerFrame);

// 10,000 pending calls that all fall due in the same frame (a scene that scheduled them at once).
void BM_DelayedCallsAllDue(benchmark::State& state) {
    Engine engine;
    DelayedCalls& calls = engine.delayedCalls();
    Waiter* w = engine.createObject("w").addComponent<Waiter>();
    double now = 0.0;
    long ran = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kPending; ++i)
            calls.schedule(now + kFrame * (1.0 + i / double(kPending)), w->object(), w->id(), [&ran] { ++ran; });
        now += 3 * kFrame;
        state.ResumeTiming();
        calls.runDue(now);
    }
    if (ran != static_cast<long>(state.iterations()) * kPending) state.SkipWithError("not every call ran");
}
BENCHMARK(BM_DelayedCallsAllDue)->Unit(benchmark::kMicrosecond);

void BM_BareHeapAllDue(benchmark::State& state) {
    BareHeap heap;
    double now = 0.0;
    long ran = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kPending; ++i) heap.push(now + kFrame * (1.0 + i / double(kPending)), [&ran] { ++ran; });
        now += 3 * kFrame;
        state.ResumeTiming();
        heap.runDue(now);
    }
    if (ran != static_cast<long>(state.iterations()) * kPending) state.SkipWithError("not every call ran");
}
BENCHMARK(BM_BareHeapAllDue)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl
