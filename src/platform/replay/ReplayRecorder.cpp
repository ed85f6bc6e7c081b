/*
 * Encodes what reaches the engine from outside into records kept in memory, and appends them to a
 * file. frameStarts takes a snapshot of the engine, then writes whatever differs from the
 * baselines, followed by the frame record; frameEnds renews the vehicle baselines, adds digests
 * and flushes. sceneSwitches lets the game's callback open or close a recording, and start()
 * builds the first frame from the snapshot that frameStarts took. A non-null file_ is the one sign
 * that a recording runs, and a failed write clears it, so code after a write has to test it again.
 */
#include "platform/replay/ReplayRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/controls/Bindings.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {
namespace {

// Plain == takes 0.0 and -0.0 for equal, so the sign of steer is compared as well: a change from
// 0.0 to -0.0 counts as new input.
bool sameInput(const VehicleInput& a, const VehicleInput& b) {
    return a.throttle == b.throttle && a.brake == b.brake && a.steer == b.steer && a.handbrake == b.handbrake &&
           std::signbit(a.steer) == std::signbit(b.steer);
}

}  // namespace

VehicleController* ReplayRecorder::playerVehicle() const {
    VehicleService* s = engine_.services().find<VehicleService>();
    return s ? s->playerVehicle() : nullptr;
}

// The three note calls end here. What they encode lands ahead of the next frame record, because
// frameStarts writes that record later.
void ReplayRecorder::note(const ReplayEvent& e) {
    if (!file_ || engine_.inFrame()) return;
    enc_.event(e, expected_);
}

void ReplayRecorder::noteSlide(const std::string& path, float value) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Slide;
    e.path = path;
    e.amount = value;
    note(e);
}

void ReplayRecorder::noteTeleport(const std::string& path, glm::vec3 position) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Teleport;
    e.path = path;
    e.position = position;
    note(e);
}

void ReplayRecorder::noteAdClose() {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::AdClose;
    note(e);
}

void ReplayRecorder::uiEvent(const UiEvent& u) {
    if (!file_) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Ui;
    e.ui = u.op;
    e.point = u.point;
    e.amount = u.amount;
    e.path = u.path;
    e.text = u.text;
    enc_.event(e, expected_);  // the widgets tell only what came from outside
}

void ReplayRecorder::frameStarts(float seconds) {
    // Cheap enough to keep every frame: a recording may start inside this one.
    startTime_ = engine_.time();
    startAccumulator_ = engine_.fixedAccumulator();
    startSeed_ = engine_.seedState();
    startInput_ = engine_.input().raw();
    startSeconds_ = seconds;
    if (!file_) return;
    const Input::Raw& now = startInput_;
    // Only a difference from what the engine would hold by itself is written, so input that stays
    // the same adds no event. The event is encoded against the old expected_, which is why
    // expected_ moves on only afterwards.
    if (!sameInput(now, expected_)) {
        ReplayEvent e;
        e.kind = ReplayEvent::Kind::Input;
        e.input = now;
        enc_.event(e, expected_);
    }
    expected_ = settledInput(now);
    // lastScreen_ was taken when the previous frame ended, so a difference here arose between the
    // frames. Changes made during a frame are absorbed by frameEnds.
    if (VehicleService* s = engine_.services().find<VehicleService>(); s && !sameInput(s->input(), lastScreen_)) {
        ReplayEvent e;
        e.kind = ReplayEvent::Kind::VehicleInput;
        e.vehicle = s->input();
        enc_.event(e, expected_);
    }
    if (VehicleController* v = playerVehicle()) {
        bool driven = v->scripted();
        // Written when driving by code begins or ends, or when its input changes while it is on.
        // From driven to not driven gives one event with flag false; after that, changes to the
        // scripted input are ignored.
        if (driven != lastDriven_ || (driven && !sameInput(v->scriptedInput(), lastDrive_))) {
            ReplayEvent e;
            e.kind = ReplayEvent::Kind::Drive;
            e.flag = driven;
            e.vehicle = v->scriptedInput();
            enc_.event(e, expected_);
        }
    }
    // Comes last: the events encoded above belong to this frame and must precede its record.
    enc_.frame(seconds);
}

void ReplayRecorder::frameEnds() {
    if (!file_) return;
    if (VehicleService* s = engine_.services().find<VehicleService>()) lastScreen_ = s->input();
    VehicleController* v = playerVehicle();
    lastDriven_ = v && v->scripted();
    lastDrive_ = v ? v->scriptedInput() : VehicleInput{};
    ++frames_;
    // frames_ already counts this frame, so digests follow frames 60, 120 and so on. The digest
    // goes in before the write below, so at frame 60, also a multiple of 30, both leave in the
    // same chunk.
    if (digest_ && frames_ % kDigestEveryFrames == 0) enc_.digest(digest_());
    if (frames_ % kWriteEveryFrames == 0) write();
    if (frames_ >= kMaxReplayFrames) {
        log::info(str("replay: ", path_.string(), " is as long as a recording may be; it stops here"));
        stop();
    }
}

void ReplayRecorder::sceneSwitches() {
    if (!sceneCall_) return;
    ReplayHeader header;
    std::filesystem::path file;
    SceneAction a = sceneCall_(engine_.scenes().switchingTo(), recording(), header, file);
    switch (a) {
        case SceneAction::Continue:
            // Marks the switch inside the current frame, so a replay can let it take effect in the
            // same one.
            if (file_) enc_.switched();
            return;
        case SceneAction::Stop: stop(); return;
        case SceneAction::Start:
            // start() overwrites file_ and the encoder, so a running recording has to be ended and
            // closed first.
            stop();
            start(std::move(header), file);
            return;
    }
}

void ReplayRecorder::start(ReplayHeader h, const std::filesystem::path& file) {
    // The clock, accumulator and seed come from the snapshot, not from the engine as it is now:
    // the switch happens after the frame began. The saved values and bindings are read at this
    // moment.
    h.time = startTime_.time;
    h.unscaledTime = startTime_.unscaledTime;
    h.frameCount = startTime_.frameCount;
    h.timeScale = startTime_.timeScale;
    h.step = startTime_.fixedDeltaTime;
    h.fixedAccumulator = startAccumulator_;
    h.seed = startSeed_;
    if (SaveStore* store = engine_.services().find<SaveStore>()) h.saved = store->entries();
    h.bindings = bindings(engine_).text();
    if (Device* device = engine_.services().find<Device>()) h.network = static_cast<int>(device->reachability());
    // The result is not looked at; a folder that could not be made shows up as a failed fopen.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    file_ = std::fopen(file.c_str(), "wbx");  // never over another recording
    if (!file_) {
        log::warn(str("replay: cannot write ", file.string(), ": ", std::strerror(errno)));
        return;
    }
    // Set only once the file is open, so after a failed open watch() still finds the previous
    // recording.
    path_ = lastPath_ = file;
    frames_ = 0;
    enc_ = ReplayEncoder{};
    std::string head = encodeReplayHeader(h);
    bytes_ = 0;
    if (std::fwrite(head.data(), 1, head.size(), file_) != head.size() || std::fflush(file_) != 0) {
        log::warn(str("replay: cannot write ", file.string(), ": ", std::strerror(errno)));
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    bytes_ = head.size();
    log::debug(str("replay: recording into ", file.string()));

    // The frame the level starts in: the input as it stood at its start, the screen, the scheme.
    ReplayEvent in;
    in.kind = ReplayEvent::Kind::Input;
    in.input = startInput_;
    // A recording's first input is encoded against a default Raw, and left out when it equals one.
    if (!sameInput(startInput_, Input::Raw{})) enc_.event(in, Input::Raw{});
    expected_ = settledInput(startInput_);
    if (UiSystem* ui = engine_.services().find<UiSystem>()) {
        ReplayEvent e;
        e.kind = ReplayEvent::Kind::Ui;
        e.ui = UiOp::ScreenSize;
        e.point = ui->screenSize();
        enc_.event(e, expected_);
    }
    if (VehicleService* s = engine_.services().find<VehicleService>()) {
        ReplayEvent e;
        e.kind = ReplayEvent::Kind::Scheme;
        e.number = static_cast<int>(s->controlScheme());
        enc_.event(e, expected_);
        lastScreen_ = s->input();
    }
    lastDriven_ = false;
    lastDrive_ = {};
    // This frame was under way before the file existed, so its record is made here from the saved
    // length, with the switch that began the level after it. frameEnds then counts it as frame 1.
    enc_.frame(startSeconds_);
    enc_.switched();
}

// Moves the encoder's pending records to disk. On failure the file is closed without an end record
// and file_ becomes null, which turns later calls into no-ops.
void ReplayRecorder::write() {
    if (!file_) return;
    std::string chunk = enc_.chunk();
    if (chunk.empty()) return;
    if (std::fwrite(chunk.data(), 1, chunk.size(), file_) != chunk.size() || std::fflush(file_) != 0) {
        log::warn(str("replay: writing ", path_.string(), " failed (", std::strerror(errno), "); recording stops"));
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    bytes_ += chunk.size();
}

void ReplayRecorder::stop() {
    if (!file_) return;
    // The end record must be encoded before the last write, or it would stay in memory.
    enc_.end();
    write();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        log::debug(str("replay: ", path_.string(), " closed after ", frames_, " frames"));
    }
    // lastPath_ keeps its value, and watch() depends on that.
    path_.clear();
}

bool ReplayRecorder::watch() {
    std::filesystem::path file = lastPath_;
    if (file.empty()) return false;
    // Closed before the viewer gets the path, so that it opens a finished file.
    stop();
    if (viewer_) viewer_(file);
    else log::info(str("replay: the level's recording is ", file.string()));
    return true;
}

ReplayRecorder* findReplayRecorder(Engine& engine) { return engine.services().find<ReplayRecorder>(); }

ReplayRecorder& installReplayRecorder(Engine& engine) {
    // A second call returns the existing recorder; adding the hooks again would record each frame
    // twice.
    if (ReplayRecorder* r = findReplayRecorder(engine)) return *r;
    auto rec = std::make_shared<ReplayRecorder>(engine);
    ReplayRecorder& ref = engine.services().set(rec);
    // The hooks hold weak pointers: they do not keep the recorder alive, and do nothing once it is
    // gone.
    std::weak_ptr<ReplayRecorder> weak = rec;
    engine.addFrameStartHook([weak](float seconds) {
        if (auto r = weak.lock()) r->frameStarts(seconds);
    });
    engine.addEndOfFrameHook([weak] {
        if (auto r = weak.lock()) r->frameEnds();
    });
    engine.addSceneChangeHook([weak] {
        if (auto r = weak.lock()) r->sceneSwitches();
    });
    engine.addQuitHook([weak] {
        if (auto r = weak.lock()) r->stop();
    });
    // Widget events are tapped only if the UiSystem is installed before this call.
    if (UiSystem* ui = engine.services().find<UiSystem>())
        ui->setInputTap([weak](const UiEvent& e) {
            if (auto r = weak.lock()) r->uiEvent(e);
        });
    return ref;
}

}  // namespace cl
