#pragma once
// Options every command shares, resolved before the command runs.

#include <filesystem>
#include <string>

#include "platform/core/Log.h"

namespace cl::app {

struct AppOptions {
    std::string dataDirArg;           // --data-dir as given (empty: the default)
    std::filesystem::path dataDir;    // resolved
    std::string logLevelArg = "info";
    LogLevel logLevel = LogLevel::Info;
    bool offline = false;             // --offline: no network reachability
    std::string contentDirArg;        // --content as given (empty: the default)
    std::filesystem::path contentDir; // resolved: the game's own content folder by default
};

// $XDG_DATA_HOME/coachline, else ~/.local/share/coachline.
std::filesystem::path defaultDataDir();
// The content folder of an installed or built game.
std::filesystem::path defaultContentDir();

// Creates the data folder if needed and opens the log file in it; false (with a message on
// stderr) when the folder cannot be made.
bool prepareDataDir(AppOptions& options);

}  // namespace cl::app
