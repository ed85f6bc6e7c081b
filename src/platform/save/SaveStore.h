#pragma once
// The persistent key/value store behind the game's saved progress and settings.
//
// Values live in memory: a read or write costs nanoseconds and never touches the disk, so the
// game may write every frame. The store reaches the disk on Flush, at a scene change
// (persistSoon), on close, and by itself about two seconds after the first unsaved change.
// Every save replaces the file atomically and keeps the previous good file as a backup; a
// damaged file is set aside and the backup is loaded, so the game always starts.
//
// All calls come from the main thread. The disk writes, Flush's included, run one at a time on
// the store's writer thread, on a finished snapshot, never on the live values.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/save/FileSystem.h"
#include "platform/save/SaveFormat.h"

namespace cl {

class SaveStore {
public:
    using Entry = SaveEntry;
    using Type = SaveType;

    // How long an unsaved change may wait before the writer thread gets it.
    static constexpr double kPersistDelaySeconds = 2.0;

    // Loads DATA_DIR/save.txt (creating the folder when missing). Never throws for bad files:
    // anything unreadable is set aside and logged, and the store starts from the backup or empty.
    // FS nullptr means the real file system.
    explicit SaveStore(std::filesystem::path dataDir, FileSystem* fs = nullptr);
    ~SaveStore();  // close()
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // --- as the game calls them ------------------------------------------------------------
    // A key holds one value of one type; writing another type replaces it, and reading a key
    // that holds another type gives the fallback.
    int32_t ReadInt(std::string_view key, int32_t fallback = 0) const;
    void WriteInt(std::string_view key, int32_t value);
    float ReadFloat(std::string_view key, float fallback = 0.0f) const;
    void WriteFloat(std::string_view key, float value);
    std::string ReadString(std::string_view key) const;  // empty when absent or not a text
    void WriteString(std::string_view key, std::string_view text);
    bool Contains(std::string_view key) const;
    void Remove(std::string_view key);
    // Writes every value to disk now and waits until it is durable. False (and logged) when the
    // disk refused; the values stay unsaved and a later save tries again.
    bool Flush();

    // --- engine side -----------------------------------------------------------------------
    // Once per frame. Cheap when nothing changed; hands a snapshot to the writer thread once an
    // unsaved change has waited kPersistDelaySeconds of unscaled time.
    void tick(double unscaledSeconds);
    // Scene change: hand the current values to the writer thread now, without waiting for it.
    void persistSoon();
    // Quit: stops the writer thread (letting a save in progress finish), then saves whatever is
    // still unsaved, synchronously. The values stay readable and writable afterwards; only Flush
    // reaches the disk then.
    void close();

    std::vector<Entry> entries() const;  // sorted by key
    void clear();                        // removes every key
    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct Snapshot {
        uint64_t generation = 0;
        uint64_t ticket = 0;  // order of hand-over, so Flush knows when its own job is done
        std::string bytes;
    };

    const Value* find(std::string_view key) const;
    void changed() { ++generation_; }
    Snapshot snapshot() const;
    void handOver();
    void load();
    bool loadFile(const std::filesystem::path& path, const char* what);
    void setAside(const std::filesystem::path& path, const std::string& why);
    void removeLeftovers();
    uint64_t queue(Snapshot snapshot);  // returns the job's ticket
    // Writes SNAPSHOT unless it is already durable. Runs on the writer thread, or on the caller's
    // once the writer has stopped.
    bool writeSnapshot(const Snapshot& snapshot);
    void writerLoop();

    std::filesystem::path dir_;
    std::filesystem::path file_;    // save.txt
    std::filesystem::path backup_;  // save.bak: the file that save.txt replaced last
    std::filesystem::path temp_;    // save.txt.tmp
    std::filesystem::path backupTemp_;
    FileSystem& fs_;

    // Main thread only.
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    uint64_t generation_ = 0;  // bumped by every change
    uint64_t handedGeneration_ = 0;  // newest generation given to the writer or flushed
    double unsavedFor_ = 0.0;
    bool closed_ = false;

    // Disk side: the writer thread (or, after close, the caller) alone.
    bool mainIsGood_ = false;  // save.txt may become the backup
    std::atomic<uint64_t> durableGeneration_{0};
    std::atomic<bool> writerFailed_{false};

    // Hand-over to the writer thread, and its answer for Flush.
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::condition_variable writeDone_;
    std::optional<Snapshot> pending_;
    uint64_t lastTicket_ = 0;
    uint64_t doneTicket_ = 0;
    bool doneOk_ = true;
    bool stopWriter_ = false;
    std::thread writer_;
};

}  // namespace cl
