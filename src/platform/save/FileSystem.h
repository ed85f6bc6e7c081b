#pragma once
// The handful of file operations the save store needs. They sit behind this seam so that tests
// can make any single step of a save fail (disk full, I/O error) and check what is left on disk.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace cl {

class FileSystem {
public:
    using Path = std::filesystem::path;
    using Handle = int;

    virtual ~FileSystem() = default;

    // Creates FILE, or empties it when it exists, for writing.
    virtual std::error_code openForWrite(const Path& file, Handle& out) = 0;
    // Writes all of BYTES; a short write is continued, never reported as success.
    virtual std::error_code write(Handle handle, std::string_view bytes) = 0;
    // Forces the written bytes to the device.
    virtual std::error_code sync(Handle handle) = 0;
    virtual std::error_code close(Handle handle) = 0;
    // Replaces TO with FROM in one step (both in the same folder).
    virtual std::error_code rename(const Path& from, const Path& to) = 0;
    // A second name for an existing file; fails when NEW_NAME exists.
    virtual std::error_code link(const Path& existing, const Path& newName) = 0;
    // Makes renames and removals inside DIR durable.
    virtual std::error_code syncDir(const Path& dir) = 0;
    // Reads a whole regular file of at most MAX_BYTES. Anything else (a folder, a pipe, a
    // device) gives notRegularFile without blocking; a longer file gives file_too_large.
    virtual std::error_code readFile(const Path& file, std::string& out, std::size_t maxBytes) = 0;
    virtual std::error_code remove(const Path& file) = 0;
    virtual bool exists(const Path& file) = 0;
    // Names (not paths) of the entries in DIR.
    virtual std::error_code list(const Path& dir, std::vector<std::string>& names) = 0;
    virtual std::error_code createDirectories(const Path& dir) = 0;
};

// The real file system, straight onto the POSIX calls.
class PosixFileSystem final : public FileSystem {
public:
    std::error_code openForWrite(const Path& file, Handle& out) override;
    std::error_code write(Handle handle, std::string_view bytes) override;
    std::error_code sync(Handle handle) override;
    std::error_code close(Handle handle) override;
    std::error_code rename(const Path& from, const Path& to) override;
    std::error_code link(const Path& existing, const Path& newName) override;
    std::error_code syncDir(const Path& dir) override;
    std::error_code readFile(const Path& file, std::string& out, std::size_t maxBytes) override;
    std::error_code remove(const Path& file) override;
    bool exists(const Path& file) override;
    std::error_code list(const Path& dir, std::vector<std::string>& names) override;
    std::error_code createDirectories(const Path& dir) override;
};

// The error readFile gives for anything but a regular file.
std::error_code notRegularFile();

// One shared instance; it holds no state.
FileSystem& posixFileSystem();

}  // namespace cl
