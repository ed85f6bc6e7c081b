// A drive with the game pad, or with keys the player rebound, plays back to its digests in a
// process with nothing but the default keys; watching it leaves the watcher's own keys as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <vector>

#include "level/GamePlayScript_.h"
#include "platform/controls/Bindings.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleController.h"
#include "players/Replay.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = COACHLINE_SOURCE_CONTENT_DIR;
const fs::path kReplays = fs::path(COACHLINE_SOURCE_DIR) / "tests" / "replays";

// The first off-road level, started headless with recording on, the help and intros seen before.
struct RecordedLevel {
    test::TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    bool started = false;

    // BEFORE: what the player did before the level, on the menus.
    explicit RecordedLevel(const std::function<void(Engine&)>& before = {}) {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = kContent, .offline = true,
                                             .recordReplays = true});
        if (before) before(engine);
        SaveStore& s = engine.service<SaveStore>();
        GameManager::Instance(engine).SelectedMode_ = ModeSelected::OffroadWorld;
        s.WriteInt("Demo", 1);
        s.WriteInt("IntroShow", 1);
        started = engine.scenes().load("Game_PlayScene") &&
                  driver.runUntil([&] { return GamePlayScript_::instance(engine) && GamePlayScript_::instance(engine)->levelStarted(); },
                                  3.0);
        driver.step(2);
    }
    VehicleController* bus() {
        GamePlayScript_* gp = GamePlayScript_::instance(engine).get();
        return gp ? gp->ActiveVehicle.getComponent<VehicleController>() : nullptr;
    }
    // Closes the recording and gives its file.
    fs::path finish() {
        ReplayRecorder* rec = findReplayRecorder(engine);
        if (!rec) return {};
        rec->stop();
        return rec->lastPath();
    }
};

struct Replayed {
    int code = -1;
    std::string out;
    std::size_t matched = 0;
};

Replayed replay(const fs::path& file) {
    std::ostringstream out, err;
    Replayed r;
    r.code = runReplayFile(file, kContent, out, err);
    r.out = out.str() + err.str();
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex("matched ([0-9]+) digests"))) r.matched = std::stoul(m[1]);
    return r;
}

// As the window feeds a stick: whole steps of its raw reading.
float stick(int steps) { return static_cast<float>(steps) / 32767.0f; }

// Pad states one after another, frame by frame, read back exactly as they were fed: values the
// window gives and ones it never does, a press and release inside one frame, an unplugging.
TEST(ReplayInput, PadStatesReadBackBitForBit) {
    auto with = [](auto change) {
        Input::Raw r;
        r.firstFrame = false;
        r.pad.connected = true;
        change(r);
        return r;
    };
    using A = PadAxis;
    auto axis = [](Input::Raw& r, A a, float v) { r.pad.axes[static_cast<std::size_t>(a)] = v; };
    const std::vector<Input::Raw> fed = {
        with([](Input::Raw&) {}),
        with([&](Input::Raw& r) { axis(r, A::LeftY, -0.0f); axis(r, A::TriggerRight, stick(32767)); }),
        with([&](Input::Raw& r) { axis(r, A::TriggerRight, stick(32767)); }),  // the stick's -0 back to +0
        with([&](Input::Raw& r) { axis(r, A::LeftX, stick(-32767)); axis(r, A::TriggerRight, stick(32766)); }),
        with([&](Input::Raw& r) { axis(r, A::LeftX, stick(5)); axis(r, A::RightY, 0.3f); }),
        with([&](Input::Raw& r) {
            axis(r, A::LeftX, stick(5));
            r.pad.buttons.set(static_cast<std::size_t>(PadButton::RightStick));
            r.padDownEvents.set(static_cast<std::size_t>(PadButton::X));  // a tap shorter than a frame
            r.padUpEvents.set(static_cast<std::size_t>(PadButton::X));
        }),
        with([](Input::Raw& r) {
            r.pad.connected = false;
            r.padUpEvents.set(static_cast<std::size_t>(PadButton::RightStick));
            r.padLost = true;
        }),
    };
    ReplayData data;
    data.header.scene = "Game_PlayScene";
    data.complete = true;
    for (const Input::Raw& r : fed) {
        ReplayFrame f;
        ReplayEvent e;
        e.input = r;
        f.before.push_back(e);
        data.frames.push_back(f);
    }
    std::string why;
    auto back = decodeReplay(ReplayEncoder::encodeAll(data), why);
    ASSERT_TRUE(back) << why;
    EXPECT_TRUE(back->complete) << back->ending;
    ASSERT_EQ(back->frames.size(), fed.size());
    for (std::size_t i = 0; i < fed.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(back->frames[i].before.size(), 1u);
        const Input::Raw& got = back->frames[i].before[0].input;
        EXPECT_TRUE(got == fed[i]);
        for (std::size_t a = 0; a < fed[i].pad.axes.size(); ++a)
            EXPECT_EQ(std::signbit(got.pad.axes[a]), std::signbit(fed[i].pad.axes[a])) << "axis " << a;
    }

    // Nothing fed to the game is ever out of range: such a value is damage, and the file ends there.
    data.frames.back().before[0].input.pad.axes[0] = NAN;
    auto damaged = decodeReplay(ReplayEncoder::encodeAll(data), why);
    ASSERT_TRUE(damaged) << why;
    EXPECT_NE(damaged->ending.find("damaged"), std::string::npos) << damaged->ending;
    EXPECT_TRUE(damaged->frames.empty());
}

TEST(ReplayInput, APadDriveReplaysToItsDigestsAndNeedsThePadToDoIt) {
    RecordedLevel level;
    ASSERT_TRUE(level.started);
    VehicleController* bus = level.bus();
    ASSERT_NE(bus, nullptr);
    Input& in = level.engine.input();
    in.setPadConnected(true);
    in.setPadButton(PadButton::Y, true);  // the engine
    level.driver.step(2);
    in.setPadButton(PadButton::Y, false);
    level.driver.step(2);
    ASSERT_TRUE(bus->isEngineRunning());
    // The right trigger pressed in, the stick swept from side to side a step every frame, the
    // horn on X, and a value no stick gives (from a script, say).
    for (int frame = 0; frame < 240; ++frame) {
        in.setPadAxis(PadAxis::TriggerRight, stick(std::min(32767, 20000 + frame * 97)));
        in.setPadAxis(PadAxis::LeftX, stick(static_cast<int>(24000 * std::sin(frame * 0.05))));
        in.setPadButton(PadButton::X, frame / 30 % 2 == 1);
        if (frame == 200) in.setPadAxis(PadAxis::LeftY, 0.3f);
        level.driver.step();
    }
    EXPECT_GT(bus->speedKmh(), 5.0f) << "the trigger drove the bus";
    in.setPadConnected(false);  // unplugged: everything lets go
    level.driver.step(30);
    fs::path file = level.finish();
    ASSERT_FALSE(file.empty());

    Replayed r = replay(file);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_GE(r.matched, 4u) << r.out;

    // The same drive without the pad in it goes elsewhere, and the digests say so.
    std::string why;
    auto data = decodeReplay(test::readFile(file), why);
    ASSERT_TRUE(data) << why;
    for (ReplayFrame& f : data->frames)
        for (ReplayEvent& e : f.before)
            if (e.kind == ReplayEvent::Kind::Input) {
                e.input.pad = {};
                e.input.padDownEvents.reset();
                e.input.padUpEvents.reset();
                e.input.padLost = false;
            }
    test::writeFile(level.dir / "nopad.replay", ReplayEncoder::encodeAll(*data));
    EXPECT_EQ(replay(level.dir / "nopad.replay").code, 1);
}

TEST(ReplayInput, ARecordingWithAReboundThrottleKeyReplaysWithTheDefaultKeysInstalled) {
    fs::path file;
    test::TempDir keep;
    {
        bool bound = false;
        RecordedLevel level([&](Engine& e) { bound = bindings(e).bindKey(Action::Throttle, Key::I).ok; });
        ASSERT_TRUE(bound);
        ASSERT_TRUE(level.started);
        Input& in = level.engine.input();
        in.setKey(Key::E, true);
        level.driver.step(2);
        in.setKey(Key::E, false);
        level.driver.step(2);
        in.setKey(Key::I, true);
        level.driver.runFor(4.0);
        EXPECT_GT(level.bus()->speedKmh(), 5.0f);
        in.setKey(Key::I, false);
        level.driver.runFor(1.0);
        fs::path made = level.finish();
        ASSERT_FALSE(made.empty());
        file = keep / "rebound.replay";
        fs::copy_file(made, file);
    }
    Replayed r = replay(file);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_GE(r.matched, 4u) << r.out;

    // Played on a game with keys of its own: the recording's keys while it plays, the game's
    // own again after, and the game's bindings file never written.
    std::string why;
    auto data = loadReplay(file, kContent, why);
    ASSERT_TRUE(data) << why;
    test::TempDir dir;
    Engine engine;
    log::setEcho(false);
    installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = kContent, .offline = true});
    GameManager::Instance(engine).SelectedMode_ = ModeSelected::OffroadWorld;
    ASSERT_TRUE(bindings(engine).bindKey(Action::Horn, Key::J).ok);
    const std::string onDisk = test::readFile(dir / "bindings.json");
    {
        ReplayPlayer player(engine, *data);
        player.begin();
        player.step();
        EXPECT_EQ(bindings(engine).key(Action::Throttle), Key::I);
        EXPECT_EQ(bindings(engine).key(Action::Horn), Key::H);
    }
    EXPECT_EQ(bindings(engine).key(Action::Throttle), Key::W);
    EXPECT_EQ(bindings(engine).key(Action::Horn), Key::J);
    EXPECT_EQ(test::readFile(dir / "bindings.json"), onDisk);
    engine.shutdown();
}

// A recording from before keys and the pad were recorded has no bindings in its header: it
// plays with the default keys.
TEST(ReplayInput, ARecordingWithoutBindingsPlaysWithTheDefaults) {
    std::string why;
    auto data = decodeReplay(test::readFile(kReplays / "offroad-level0.replay"), why);
    ASSERT_TRUE(data) << why;
    data->header.bindings.reset();
    test::TempDir dir;
    std::string bytes = ReplayEncoder::encodeAll(*data);
    EXPECT_EQ(bytes.find("\nbindings "), std::string::npos);
    test::writeFile(dir / "old.replay", bytes);
    Replayed r = replay(dir / "old.replay");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_GT(r.matched, 0u) << r.out;
}

}  // namespace
}  // namespace cl
