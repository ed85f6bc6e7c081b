#pragma once
// The persistent key/value store behind the game's saved progress and settings.
//
// Values live in memory: a read or write costs nanoseconds and never touches the disk, so the
// game may write every frame. The store reaches the disk on Flush, at a scene change
// (persistSoon), on close, and by itself about two seconds after the first unsaved change.
// Every save replaces the file atomically and keeps the previous good file as a backup; a
// damaged file is set aside and the backup is loaded, so the game always starts. A disk that
// refuses saves is retried with growing waits, and logged once, then now and then, not per frame.
//
// A read-only store (`save dump`, `save get`) loads the same way, backup included, but changes
// nothing in the folder: damaged files stay where they are and nothing is ever written.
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

    enum class Access { ReadWrite, ReadOnly };

    // How long an unsaved change may wait before the writer thread gets it.
    static constexpr double kPersistDelaySeconds = 2.0;
    // While saves keep failing the wait doubles after each failure, up to this.
    static constexpr double kMaxRetrySeconds = 60.0;
    // After the first failure is logged, one summary line per this many further failures.
    static constexpr unsigned kFailuresPerReport = 10;
    // No real save comes near this; anything larger is not a save file.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // Loads DATA_DIR/save.txt (creating the folder when missing). Never throws for bad files:
    // anything unreadable is set aside and logged, and the store starts from the backup or empty.
    // FS nullptr means the real file system.
    explicit SaveStore(std::filesystem::path dataDir, FileSystem* fs = nullptr, Access access = Access::ReadWrite);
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
    // disk refused; the values stay unsaved and a later save tries again. A read-only store
    // writes nothing: false whenever something is unsaved.
    bool Flush();

    // --- engine side -----------------------------------------------------------------------
    // Once per frame, with the frame's unscaled length. Cheap when nothing changed; hands a
    // snapshot to the writer thread once an unsaved change has waited kPersistDelaySeconds (or,
    // while saves fail, the current retry wait).
    void tick(double frameSeconds);
    // Scene change: hand the current values to the writer thread now, without waiting for it.
    // While saves fail, the retry wait holds here too.
    void persistSoon();
    // Quit: stops the writer thread (letting a save in progress finish), then saves whatever is
    // still unsaved, synchronously. True when every value is on disk. The values stay readable
    // and writable afterwards; only Flush reaches the disk then.
    bool close();

    // Every value is on disk (main thread).
    bool allSaved() const { return generation_ <= durableGeneration_.load(); }
    // Why the latest save failed ("" once a save has worked again).
    std::string lastSaveError() const;
    // Saves that reached the disk so far.
    uint64_t savesWritten() const { return savesWritten_.load(); }
    // The current wait before a background save: kPersistDelaySeconds, longer while saves fail.
    double retryDelay() const;
    // Waits until the writer thread has finished everything handed to it.
    void waitForWriter();
    bool readOnly() const { return readOnly_; }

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
    // Frees NAME, a temporary of ours: removes a file there, moves a folder there aside.
    std::error_code clearName(const std::filesystem::path& name);
    std::error_code moveAside(const std::filesystem::path& name);
    // rename, moving a folder that stands at TO aside first when it is in the way.
    std::error_code renameOver(const std::filesystem::path& from, const std::filesystem::path& to);
    std::filesystem::path unusedName(const std::string& base);
    void noteResult(bool ok, const std::string& why);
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
    const bool readOnly_;

    // Main thread only.
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    uint64_t generation_ = 0;  // bumped by every change
    uint64_t handedGeneration_ = 0;  // newest generation given to the writer or flushed
    double unsavedFor_ = 0.0;
    bool closed_ = false;

    // Disk side: the writer thread (or, after close, the caller) alone.
    bool mainIsGood_ = false;  // save.txt may become the backup
    // save.bak could not be read at load but is still there: it may be the only good copy, so
    // this run never replaces it.
    bool keepBackup_ = false;
    unsigned unreportedFailures_ = 0;
    std::atomic<uint64_t> durableGeneration_{0};
    std::atomic<bool> writerFailed_{false};
    std::atomic<unsigned> failedInARow_{0};
    std::atomic<uint64_t> savesWritten_{0};

    // Hand-over to the writer thread, and its answer for Flush.
    mutable std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::condition_variable writeDone_;
    std::optional<Snapshot> pending_;
    uint64_t lastTicket_ = 0;
    uint64_t doneTicket_ = 0;
    bool doneOk_ = true;
    bool stopWriter_ = false;
    std::string lastError_;
    std::thread writer_;
};

}  // namespace cl
