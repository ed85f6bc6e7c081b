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

namespace cl::app {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "coachline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "coachline";
    return std::filesystem::current_path() / "coachline-data";
}

std::filesystem::path defaultContentDir() {
    // A build runs from its tree: the sources' content folder is the one to use.
    return COACHLINE_SOURCE_CONTENT_DIR;
}

namespace {

// One game per data folder: an exclusive flock on DIR/coachline.lock, kept open (and so held)
// until the process ends. 0, or 2 when another process holds it. A folder whose file system has
// no locks is used without one.
int lockDataDir(const std::filesystem::path& dir) {
    static std::vector<int> held;
    const std::filesystem::path file = dir / "coachline.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::warn(str("cannot open the lock file ", file.string(), " (", std::strerror(errno),
                      "); carrying on without a lock"));
        return 0;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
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
        std::cerr << "coachline: cannot use data folder " << options.dataDir.string() << ": "
                  << (ec ? ec.message() : "not a folder") << '\n';
        return 1;
    }
    if (int code = lockDataDir(options.dataDir)) return code;
    log::setFile(options.dataDir / "coachline.log");
    return 0;
}

}  // namespace cl::app
