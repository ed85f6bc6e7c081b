#pragma once
// Puts a game together on an engine: every component type known to content, and every engine
// service the game reaches (store, content, audio, device, ads, analytics, the game's own).
// The desktop front end adds its window, renderer and sound on top; headless runs stop here.

#include <filesystem>

namespace cl {

class Engine;

struct GameSetupOptions {
    std::filesystem::path dataDir;     // saved state, log, analytics events
    std::filesystem::path contentDir;  // scenes, templates, audio, sprites
    bool offline = false;              // no network reachability, whatever the machine says
};

// Registers every engine and game component type (once per process; later calls do nothing).
void registerGameTypes();

// Installs the services on a fresh engine and loads nothing yet.
void installGame(Engine& engine, const GameSetupOptions& options);

}  // namespace cl
