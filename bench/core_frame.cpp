// A frame of the engine core with a level's worth of idle behaviours, live sequences and
// pending delayed calls.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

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

void BM_DelayedCallScheduleAndRun(benchmark::State& state) {
    Engine engine;
    Waiter* w = engine.createObject("w").addComponent<Waiter>();
    for (int i = 0; i < 5000; ++i) w->after(100.0f + i, [] {});
    for (auto _ : state) {
        w->after(0.0f, [] {});
        engine.frame(1 / 60.0f);
    }
}
BENCHMARK(BM_DelayedCallScheduleAndRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl
