#pragma once
// Puts a game together on an engine: every component type known to content, and every engine
// service the game reaches (store, content, audio, device, ads, analytics, the game's own).
// The desktop front end adds its window, renderer and sound on top; headless runs stop here.

#include <filesystem>
#include <memory>

namespace cl {

class Engine;
class TypeRegistry;

struct GameSetupOptions {
    std::filesystem::path dataDir;     // saved state, log, analytics events
    std::filesystem::path contentDir;  // scenes, templates, audio, sprites
    bool offline = false;              // no network reachability, whatever the machine says
    bool debugRewards = false;         // the daily-rewards calendar's debug buttons, in any build
    bool recordReplays = false;        // every level played is recorded into dataDir/replays
};

// The privacy policy the game ships, in the content folder: the one page opened from the disk.
inline constexpr const char* kPrivacyPage = "privacy.html";

// Registers every engine and game component type in r.
void registerGameTypes(TypeRegistry& r);
// A registry of those types of its own, for content read without a game (checks, level choice).
std::shared_ptr<const TypeRegistry> gameTypes();

// Registers the game's types in the engine's registry, installs the services on the fresh
// engine and loads nothing yet.
void installGame(Engine& engine, const GameSetupOptions& options);

}  // namespace cl
