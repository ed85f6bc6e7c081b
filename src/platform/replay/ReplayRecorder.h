#pragma once
// Records what the outside world does to an engine, frame by frame, into a replay file: the
// input fed between frames, the widgets pressed and typed into, the vehicle driven by code, the
// frame lengths, the scene switches, and now and then a digest of the game's state. Calls made
// from inside a frame are the game's own and are not recorded: a replay makes them again.
//
// The game says, at each scene switch, whether a recording starts (with its header and file),
// goes on or stops. Records are kept in memory and appended to the file twice a second, so a
// frame costs no disk access and a killed game keeps all but its last half second.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Time.h"
#include "platform/replay/ReplayFile.h"

namespace cl {

class Engine;
class VehicleController;

class ReplayRecorder {
public:
    enum class SceneAction { Continue, Stop, Start };
    // At a scene switch (while the engine's scene-change hooks run): what to do; for Start, the
    // header (the engine's clock, seed and saved values are filled in after) and the file.
    using SceneCall = std::function<SceneAction(const std::string& scene, bool recording, ReplayHeader& header,
                                                std::filesystem::path& file)>;

    static constexpr int kDigestEveryFrames = 60;
    static constexpr int kWriteEveryFrames = 30;

    explicit ReplayRecorder(Engine& engine) : engine_(engine) {}
    ~ReplayRecorder() { stop(); }
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void setSceneCall(SceneCall call) { sceneCall_ = std::move(call); }
    void setDigest(std::function<std::uint64_t()> digest) { digest_ = std::move(digest); }

    bool recording() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    // The last recording that was closed (or the one running).
    const std::filesystem::path& lastPath() const { return lastPath_; }
    std::uint64_t framesRecorded() const { return frames_; }
    std::uint64_t bytesWritten() const { return bytes_; }

    // What code outside a frame did that the engine cannot see by itself.
    void noteSlide(const std::string& path, float value);
    void noteTeleport(const std::string& path, glm::vec3 position);
    void noteAdClose();

    // Closes the recording properly (an end record), if one runs.
    void stop();

    // The front end's way to show a recording (a window, say); none when headless.
    void setViewer(std::function<void(const std::filesystem::path&)> viewer) { viewer_ = std::move(viewer); }
    // Closes the running recording (or takes the last one) and shows it, or logs where it is when
    // there is no viewer. False when nothing was recorded.
    bool watch();

    // --- for the engine's hooks ---
    void frameStarts(float seconds);
    void frameEnds();
    void sceneSwitches();
    void uiEvent(const UiEvent& e);

private:
    void start(ReplayHeader header, const std::filesystem::path& file);
    void write();
    void note(const ReplayEvent& e);
    VehicleController* playerVehicle() const;

    Engine& engine_;
    SceneCall sceneCall_;
    std::function<std::uint64_t()> digest_;
    std::function<void(const std::filesystem::path&)> viewer_;
    std::FILE* file_ = nullptr;
    std::filesystem::path path_, lastPath_;
    ReplayEncoder enc_;
    std::uint64_t frames_ = 0, bytes_ = 0;
    // The frame that is starting, before it changes anything: a recording that starts in it
    // starts from here.
    Time startTime_;
    double startAccumulator_ = 0.0;
    std::uint64_t startSeed_ = 0;
    Input::Raw startInput_;
    float startSeconds_ = 0.0f;
    // What the engine will hold at the next frame's start unless the outside changes it.
    Input::Raw expected_;
    VehicleInput lastScreen_;
    bool lastDriven_ = false;
    VehicleInput lastDrive_;
};

// Puts a recorder into the engine's services (once) and hooks it into the frame.
ReplayRecorder& installReplayRecorder(Engine& engine);
ReplayRecorder* findReplayRecorder(Engine& engine);

}  // namespace cl
