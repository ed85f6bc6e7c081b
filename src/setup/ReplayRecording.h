#pragma once
// Every level played is recorded into the data folder's replays/ folder: from the gameplay
// scene's start through its results screen, named by date, mode, level and bus. The newest 50
// are kept, and any marked to keep (a FILE.keep beside it).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cl {

class Engine;
struct ReplayHeader;

inline constexpr int kReplaysKept = 50;

// The content folder's digest: every file's path and bytes, in path order, 16 hex digits.
// Worked out once per folder and process.
std::string contentDigest(const std::filesystem::path& contentDir);

// The state a replay is held to: the bus's pose and speed, the countdown, the passengers on
// board, the outcome keys and the scene. The same drive gives the same number, bit for bit.
std::uint64_t levelDigest(Engine& engine);

// Hooks a recorder into an engine with the game installed, recording into DATA_DIR/replays.
void recordLevels(Engine& engine, const std::filesystem::path& dataDir, const std::filesystem::path& contentDir,
                  bool offline);

std::filesystem::path replaysFolder(const std::filesystem::path& dataDir);
// The recordings in DIR, newest first.
std::vector<std::filesystem::path> listReplays(const std::filesystem::path& dir);
bool replayKept(const std::filesystem::path& file);
// Removes all but the newest KEEP recordings that are not marked to keep.
void pruneReplays(const std::filesystem::path& dir, int keep = kReplaysKept);

}  // namespace cl
