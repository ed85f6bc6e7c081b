/*
 * Maps each file operation to its POSIX call and turns a failure into an error_code made from
 * errno. Opens, reads, writes and syncs interrupted by a signal are repeated; close is not. A
 * descriptor from openForWrite belongs to the caller until close, while readFile and syncDir open
 * and close their own. For a replacement that survives a power cut, the order is write, sync,
 * close, rename, then syncDir on the folder.
 */
#include "platform/save/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cl {
namespace {

// Must be called straight after the failing call, since a later one, even a close, may overwrite
// errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

class FileErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "save file"; }
    std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::error_code PosixFileSystem::openForWrite(const Path& file, Handle& out) {
    int fd;
    do {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    out = fd;
    return {};
}

std::error_code PosixFileSystem::write(Handle handle, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // The kernel may take only part: of 10 bytes it may accept 4, then p moves on by 4 and the
        // loop offers the other 6.
        ssize_t n = ::write(handle, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        // Without this, a call that keeps accepting nothing would loop for ever.
        if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code PosixFileSystem::sync(Handle handle) {
    int rc;
    do {
        rc = ::fsync(handle);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? lastError() : std::error_code{};
}

std::error_code PosixFileSystem::close(Handle handle) {
    // On Linux the descriptor is gone even when close reports EINTR; retrying could close
    // someone else's file.
    if (::close(handle) < 0 && errno != EINTR) return lastError();
    return {};
}

std::error_code PosixFileSystem::rename(const Path& from, const Path& to) {
    return ::rename(from.c_str(), to.c_str()) < 0 ? lastError() : std::error_code{};
}

std::error_code PosixFileSystem::link(const Path& existing, const Path& newName) {
    return ::link(existing.c_str(), newName.c_str()) < 0 ? lastError() : std::error_code{};
}

std::error_code PosixFileSystem::syncDir(const Path& dir) {
    int fd;
    do {
        fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    std::error_code ec = sync(fd);
    // The descriptor is closed even when the sync failed; the sync's error is the one reported.
    std::error_code closed = close(fd);
    return ec ? ec : closed;
}

std::error_code PosixFileSystem::readFile(const Path& file, std::string& out, std::size_t maxBytes) {
    out.clear();
    int fd;
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer, for ever.
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        std::error_code ec = lastError();
        ::close(fd);
        return ec;
    }
    // The open descriptor is tested, not the path, so the file checked is the file read.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegularFile();
    }
    // Tested before the reserve below, so an oversized file costs no allocation.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::make_error_code(std::errc::file_too_large);
    }
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::error_code ec = lastError();
            ::close(fd);
            out.clear();
            return ec;
        }
        if (n == 0) break;
        // The file may grow while it is read; the limit holds for what is read, not what stat said.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            out.clear();
            return std::make_error_code(std::errc::file_too_large);
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {};
}

std::error_code PosixFileSystem::remove(const Path& file) {
    return ::unlink(file.c_str()) < 0 ? lastError() : std::error_code{};
}

bool PosixFileSystem::exists(const Path& file) {
    struct stat st {};
    // lstat does not follow symbolic links, so a dangling link counts as existing. A failure of
    // any kind, such as a folder that may not be searched, reads as false.
    return ::lstat(file.c_str(), &st) == 0;
}

std::error_code PosixFileSystem::list(const Path& dir, std::vector<std::string>& names) {
    names.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return lastError();
    // readdir returns null both at the end and on an error; only errno tells them apart, so it has
    // to start at zero. After an error, names holds the entries read so far.
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    std::error_code ec = errno ? lastError() : std::error_code{};
    ::closedir(d);
    return ec;
}

std::error_code PosixFileSystem::createDirectories(const Path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return ec;
}

std::error_code notRegularFile() {
    // Error categories are compared by address, so there must be a single instance. The value is 1
    // because an error_code of 0 means success.
    static const FileErrors category;
    return {1, category};
}

FileSystem& posixFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace cl
