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

// How a command uses the data folder.
enum class DataAccess {
    Write,  // made when missing, locked against a second writer, the log file opened in it
    Read,   // only read: nothing made, locked or written
};

// Resolves options.dataDir and makes it ready for ACCESS. 0 when it is; otherwise the exit code,
// with one line on stderr: 1 when the folder cannot be used, 2 when another coachline is writing
// in it. The lock is held until the process ends.
int openDataDir(AppOptions& options, DataAccess access = DataAccess::Write);

}  // namespace cl::app
