/*
 * Works out where the game's data and content folders are and makes the data folder ready for use.
 * openDataDir turns the given or default path into options.dataDir, then for a writer creates the
 * folder, takes its lock and opens the log in it, in that order. RunDataDir goes through the same
 * path, but first puts a temporary folder into options.dataDirArg when none was given. Failures
 * come back as a non-zero exit code after a line on stderr, while a lock file that cannot be
 * opened costs only a warning.
 */
#include "app/AppOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/core/TextFile.h"

namespace cl::app {

// A variable set to an empty string counts as unset: with XDG_DATA_HOME="" and HOME=/home/a the
// result is /home/a/.local/share/coachline.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "coachline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "coachline";
    return std::filesystem::current_path() / "coachline-data";
}

namespace {

std::filesystem::path contentDirFor(const std::filesystem::path& program) {
    // The build tree's own program plays the sources' content, so a change shows without an install.
    // A copy anywhere else, an installed one above all, never picks it up by accident.
    std::error_code ec;
    // With the error_code, a build program that no longer exists makes this false instead of
    // throwing, and the installed location is used.
    if (!program.empty() && std::filesystem::equivalent(program, COACHLINE_BUILT_PROGRAM, ec))
        return COACHLINE_SOURCE_CONTENT_DIR;
    return (program.parent_path() / COACHLINE_INSTALLED_CONTENT).lexically_normal();
}

}  // namespace

std::filesystem::path defaultContentDir() {
    // /proc/self/exe names the program itself, symbolic links followed.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return contentDirFor(ec ? std::filesystem::path() : self);
}

int checkContentDir(const AppOptions& options) {
    std::error_code ec;
    if (std::filesystem::is_directory(options.contentDir, ec)) return 0;
    if (options.contentDirArg.empty())
        std::cerr << "coachline: the game's content is not at " << printable(options.contentDir.string())
                  << " (install the game with cmake --install, or give the folder with --content DIR)\n";
    else
        std::cerr << "coachline: no content folder at " << printable(options.contentDir.string()) << '\n';
    return 2;
}

namespace {

// One game per data folder: an exclusive flock on DIR/coachline.lock, kept open (and so held)
// until the process ends. 0, or 2 when another process holds it. A folder whose file system has
// no locks is used without one.
int lockDataDir(const std::filesystem::path& dir) {
    // A flock lasts as long as its open descriptor, so the descriptors are parked here and not
    // closed. Locking the same folder a second time in one process would conflict with the first
    // lock and return 2.
    static std::vector<int> held;
    const std::filesystem::path file = dir / "coachline.lock";
    // O_CLOEXEC keeps a program started by the game from inheriting the descriptor, which would
    // hold the lock after the game has ended.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::warn(str("cannot open the lock file ", file.string(), " (", std::strerror(errno),
                      "); carrying on without a lock"));
        return 0;
    }
    int rc;
    do {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
        // process; only an interrupting signal leads to another try.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first because close may overwrite errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            std::cerr << "coachline: another coachline is already using the data folder " << dir.string()
                      << "; close it first\n";
            return 2;
        }
        log::warn(str("cannot lock ", file.string(), " (", std::strerror(err), "); carrying on without a lock"));
        return 0;
    }
    held.push_back(fd);
    return 0;
}

}  // namespace

int openDataDir(AppOptions& options, DataAccess access) {
    options.dataDir = options.dataDirArg.empty() ? defaultDataDir() : std::filesystem::path(options.dataDirArg);
    std::error_code ec;
    if (access == DataAccess::Read) {
        // A reader changes nothing: a folder that is not there yet simply holds no saves.
        if (std::filesystem::exists(options.dataDir, ec) && !std::filesystem::is_directory(options.dataDir, ec)) {
            std::cerr << "coachline: cannot use data folder " << options.dataDir.string() << ": not a folder\n";
            return 1;
        }
        return 0;
    }
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options.dataDir)) {
        std::cerr << "coachline: cannot use data folder " << printable(options.dataDir.string()) << ": "
                  << (ec ? ec.message() : "not a folder") << '\n';
        return 1;
    }
    // The lock comes before the log, so a process that is turned away never opens the log file of
    // the one already running.
    if (int code = lockDataDir(options.dataDir)) return code;
    log::setFile(options.dataDir / "coachline.log");
    return 0;
}

int RunDataDir::open(AppOptions& options) {
    if (options.dataDirArg.empty()) {
        temp_ = std::make_unique<TempFolder>("coachline-run");
        if (!temp_->made()) {
            std::cerr << "coachline: cannot make a temporary data folder in " << printable(TempFolder::base().string())
                      << '\n';
            // Without the reset, temporary() would report a folder that was never made.
            temp_.reset();
            return 1;
        }
        options.dataDirArg = temp_->path().string();
    }
    return openDataDir(options);
}

RunDataDir::~RunDataDir() {
    if (!temp_) return;
    log::setFile({});  // the log file goes with the folder
    temp_.reset();
}

namespace {
constexpr std::string_view kLogPointer = " (see the log)";
}

std::string RunDataDir::pointToLog(const std::string& text, const AppOptions& options) const {
    std::size_t at = text.find(kLogPointer);
    if (at == std::string::npos) return printable(text);
    std::string where = temporary() ? "" : " (see " + (options.dataDir / "coachline.log").string() + ")";
    return printable(text.substr(0, at) + where + text.substr(at + kLogPointer.size()));
}

std::string RunDataDir::explain(const std::string& problem, const AppOptions& options) const {
    std::string out = pointToLog(problem, options);
    // Tests the original problem, since pointToLog has already cut the pointer out of its result.
    if (!temporary() || problem.find(kLogPointer) == std::string::npos) return out;
    std::string lines;
    for (const std::string& line : log::recent())
        if (line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0)
            lines += "\ncoachline: log: " + printable(line);
    return out + (lines.empty() ? "; nothing was logged" : "; the log said:" + lines);
}

}  // namespace cl::app
