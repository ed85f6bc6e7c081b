// Replays: what recording adds to a frame and how many bytes a minute of play takes, and how
// fast a recording plays back headless.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "level/GamePlayScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/core/TempFolder.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/vehicle/VehicleController.h"
#include "players/Replay.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"

namespace {

const std::filesystem::path kContent = COACHLINE_SOURCE_CONTENT_DIR;

const std::filesystem::path kReplays = kContent.parent_path() / "tests" / "replays";

// The recorder's own work for one frame (the hooks the engine calls at a frame's start and end),
// fed the autopilot's real drive of the committed off-road level 0 recording, frame by frame, with
// a digest every second and the file appended twice a second. KB_per_minute is what that drive
// takes on disk. With the pad (Arg 1) the same drive's pedals and steering come in on the pad's
// triggers and stick instead, as the window feeds them (whole steps of the raw reading).
void BM_RecordFrame(benchmark::State& state) {
    const bool pad = state.range(0) != 0;
    cl::log::setEcho(false);
    std::string why;
    auto drive = cl::loadReplay(kReplays / "offroad-level0.replay", kContent, why);
    if (!drive) {
        state.SkipWithError(why.c_str());
        return;
    }
    cl::TempFolder dir("coachline-bench-replay");
    cl::Engine engine;
    cl::installGame(engine, {.dataDir = dir.path(), .contentDir = kContent, .offline = true, .recordReplays = true});
    cl::GameManager::Instance(engine).SelectedMode_ = cl::ModeSelected::OffroadWorld;
    engine.scenes().load("Game_PlayScene");
    cl::HeadlessDriver driver(engine);
    driver.step(3);
    cl::ReplayRecorder& rec = *cl::findReplayRecorder(engine);
    cl::GamePlayScript_* gp = cl::GamePlayScript_::instance(engine).get();
    auto* vehicle = gp ? gp->ActiveVehicle.getComponent<cl::VehicleController>() : nullptr;
    if (!rec.recording() || !vehicle) {
        state.SkipWithError("the level did not start recording");
        return;
    }
    std::uint64_t bytesBefore = rec.bytesWritten(), framesBefore = rec.framesRecorded();
    std::size_t i = 0;
    cl::Input& in = engine.input();
    if (pad) in.setPadConnected(true);
    auto steps = [](float v) { return static_cast<float>(static_cast<int>(v * 32767.0f)) / 32767.0f; };
    for (auto _ : state) {
        const cl::ReplayFrame& f = drive->frames[i++ % drive->frames.size()];
        for (const cl::ReplayEvent& e : f.before)
            if (e.kind == cl::ReplayEvent::Kind::Drive && pad) {
                const cl::VehicleInput& v = e.flag ? e.vehicle : cl::VehicleInput{};
                in.setPadAxis(cl::PadAxis::TriggerRight, steps(v.throttle));
                in.setPadAxis(cl::PadAxis::TriggerLeft, steps(v.brake));
                in.setPadAxis(cl::PadAxis::LeftX, steps(v.steer));
            } else if (e.kind == cl::ReplayEvent::Kind::Drive) {
                if (e.flag) vehicle->drive(e.vehicle);
                else vehicle->release();
            }
        rec.frameStarts(f.seconds);
        rec.frameEnds();
    }
    rec.stop();
    double minutes = static_cast<double>(rec.framesRecorded() - framesBefore) / 3600.0;
    if (minutes > 0)
        state.counters["KB_per_minute"] = static_cast<double>(rec.bytesWritten() - bytesBefore) / 1024.0 / minutes;
}
BENCHMARK(BM_RecordFrame)->Arg(0)->Arg(1)->ArgName("pad");

// A committed recording of the longest off-road level played back headless, digests checked.
void BM_ReplayLevel(benchmark::State& state) {
    cl::log::setEcho(false);
    std::filesystem::path file = kReplays / "offroad-level4.replay";
    std::string why;
    auto data = cl::loadReplay(file, kContent, why);
    if (!data) {
        state.SkipWithError(why.c_str());
        return;
    }
    double played = 0.0;
    for (auto _ : state) {
        cl::ReplaySession session(*data, kContent);
        session.begin();
        while (!session.player().done()) session.step();
        played += session.secondsPlayed();
        if (session.player().mismatch()) state.SkipWithError("the recording no longer replays to its digests");
    }
    state.counters["play_seconds_per_second"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayLevel)->Unit(benchmark::kMillisecond);

}  // namespace
