#pragma once
// Options every command shares, resolved before the command runs.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/TempFolder.h"

namespace cl::app {

struct AppOptions {
    std::string dataDirArg;           // --data-dir as given (empty: the default)
    std::filesystem::path dataDir;    // resolved
    std::string logLevelArg = "info";
    LogLevel logLevel = LogLevel::Info;
    bool offline = false;             // --offline: no network reachability
    bool debugRewards = false;        // --debug-rewards: the calendar's debug buttons in any build
    std::string contentDirArg;        // --content as given (empty: the default)
    std::filesystem::path contentDir; // resolved: the game's own content folder by default
};

// $XDG_DATA_HOME/coachline, else ~/.local/share/coachline.
std::filesystem::path defaultDataDir();
// The content folder of an installed or built game, found from where the running program is
// (never from the working folder): the sources' content folder for the program this build tree
// made, else the installed content beside it (../share/coachline/content).
std::filesystem::path defaultContentDir();

// 0 when options.contentDir is a folder; otherwise one line on stderr saying where it was looked
// for, and 2.
int checkContentDir(const AppOptions& options);

// How a command uses the data folder.
enum class DataAccess {
    Write,  // made when missing, locked against a second writer, the log file opened in it
    Read,   // only read: nothing made, locked or written
};

// Resolves options.dataDir and makes it ready for ACCESS. 0 when it is; otherwise the exit code,
// with one line on stderr: 1 when the folder cannot be used, 2 when another coachline is writing
// in it. The lock is held until the process ends.
int openDataDir(AppOptions& options, DataAccess access = DataAccess::Write);

// The data folder of a run that plays for a picture or a test: the one given with --data-dir,
// else a fresh temporary folder, so that the player's progress stays as it was. The temporary
// folder goes, with everything in it, when this does.
class RunDataDir {
public:
    RunDataDir() = default;
    ~RunDataDir();
    RunDataDir(const RunDataDir&) = delete;
    RunDataDir& operator=(const RunDataDir&) = delete;

    // Sets options.dataDir and opens it for writing as openDataDir does, with its exit codes.
    int open(AppOptions& options);
    bool temporary() const { return temp_ != nullptr; }

    // A line of the run, escaped, with "(see the log)" naming the log file, or dropped when the
    // folder (and the log in it) is temporary.
    std::string pointToLog(const std::string& text, const AppOptions& options) const;
    // A run's problem for stderr, as pointToLog makes it; when the log goes with the temporary
    // folder, its warnings and errors follow instead, as further lines.
    std::string explain(const std::string& problem, const AppOptions& options) const;

private:
    std::unique_ptr<TempFolder> temp_;
};

}  // namespace cl::app
