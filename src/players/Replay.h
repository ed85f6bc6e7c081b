#pragma once
// Plays a recorded level back headless: the same frames, the same input, the same result, and
// the recording's digests checked on the way.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/replay/ReplayFile.h"
#include "players/Autopilot.h"

namespace cl {

class Engine;
class ReplayPlayer;
class TempFolder;

// The largest replay file read: hours of play stay far below it.
inline constexpr std::uintmax_t kMaxReplayBytes = 64u << 20;

// Reads and checks a replay file: one line in WHY (and nullopt) when it is not a readable file,
// not a replay, or recorded by another game version or on other content. Exit code 2 for those.
std::optional<ReplayData> loadReplay(const std::filesystem::path& file, const std::filesystem::path& contentDir,
                                     std::string& why);

// A replay set up on a fresh headless game of its own (a temporary data folder), ready to step.
class ReplaySession {
public:
    ReplaySession(const ReplayData& data, const std::filesystem::path& contentDir);
    ~ReplaySession();
    // With a window to come: the front end goes onto engine() before begin().
    void begin();
    Engine& engine() { return *engine_; }
    ReplayPlayer& player() { return *player_; }
    void step();
    // Frames until `seconds` of play from the level's start, or the end.
    void playTo(double seconds);
    double secondsPlayed() const;
    bool levelEnded();
    // The result as `autoplay` gives it.
    AutoplayResult result(double wallSeconds);
    AutoplayOptions resultOptions() const;

private:
    const ReplayData& data_;
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ReplayPlayer> player_;
};

// `coachline replay FILE`: the autoplay result line, then "replay: matched N digests" (exit 0) or
// where the state first differs (exit 1); where a cut-off or damaged file ends. Refusals: one
// line on err, exit 2.
int runReplayFile(const std::filesystem::path& file, const std::filesystem::path& contentDir, std::ostream& out,
                  std::ostream& err);

}  // namespace cl
