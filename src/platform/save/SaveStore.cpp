#include "platform/save/SaveStore.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <ctime>

#include "platform/core/Log.h"

namespace cl {
namespace {

constexpr const char* kFileName = "save.txt";
constexpr const char* kBackupName = "save.bak";

std::string stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

}  // namespace

SaveStore::SaveStore(std::filesystem::path dataDir, FileSystem* fs, Access access)
    : dir_(std::move(dataDir)),
      file_(dir_ / kFileName),
      backup_(dir_ / kBackupName),
      temp_(dir_ / (std::string(kFileName) + ".tmp")),
      backupTemp_(dir_ / (std::string(kBackupName) + ".tmp")),
      fs_(fs ? *fs : posixFileSystem()),
      readOnly_(access == Access::ReadOnly) {
    try {
        load();
    } catch (const std::exception& e) {
        // Out of memory or similar outside the file reads: still start, with nothing loaded, and
        // leave both files as they are, since what this run saves did not come from them.
        values_.clear();
        mainIsGood_ = false;
        keepBackup_ = true;
        log::error(str("save: could not load ", file_.string(), ": ", e.what(),
                       "; starting with no saved values"));
    }
    if (!readOnly_) writer_ = std::thread([this] { writerLoop(); });
}

SaveStore::~SaveStore() { close(); }

// --- values ------------------------------------------------------------------------------------

const SaveStore::Value* SaveStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t SaveStore::ReadInt(std::string_view key, int32_t fallback) const {
    const Value* v = find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : fallback;
}

float SaveStore::ReadFloat(std::string_view key, float fallback) const {
    const Value* v = find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

std::string SaveStore::ReadString(std::string_view key) const {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string{};
}

bool SaveStore::Contains(std::string_view key) const { return find(key) != nullptr; }

void SaveStore::WriteInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (int32_t* i = std::get_if<int32_t>(&it->second)) {
        if (*i == value) return;  // "Time" is rewritten every frame; same value, nothing to save
        *i = value;
    } else {
        it->second = value;
    }
    changed();
}

void SaveStore::WriteFloat(std::string_view key, float value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (float* f = std::get_if<float>(&it->second)) {
        // Compare bits: -0 differs from 0, and NaN equals itself.
        if (std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(value)) return;
        *f = value;
    } else {
        it->second = value;
    }
    changed();
}

void SaveStore::WriteString(std::string_view key, std::string_view text) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::string(text));
    } else if (std::string* s = std::get_if<std::string>(&it->second)) {
        if (*s == text) return;
        s->assign(text);
    } else {
        it->second = std::string(text);
    }
    changed();
}

void SaveStore::Remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed();
}

void SaveStore::clear() {
    if (values_.empty()) return;
    values_.clear();
    changed();
}

std::vector<SaveStore::Entry> SaveStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        Entry e;
        e.key = key;
        if (auto* i = std::get_if<int32_t>(&value)) {
            e.type = Type::Int;
            e.intValue = *i;
        } else if (auto* f = std::get_if<float>(&value)) {
            e.type = Type::Float;
            e.floatValue = *f;
        } else {
            e.type = Type::String;
            e.stringValue = std::get<std::string>(value);
        }
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

// --- saving ------------------------------------------------------------------------------------

SaveStore::Snapshot SaveStore::snapshot() const { return {generation_, 0, encodeSave(entries())}; }

double SaveStore::retryDelay() const {
    unsigned failed = failedInARow_.load(std::memory_order_relaxed);
    if (failed == 0) return kPersistDelaySeconds;
    // 4, 8, 16, 32 seconds, then a minute.
    return std::min(kPersistDelaySeconds * static_cast<double>(1u << std::min(failed, 6u)), kMaxRetrySeconds);
}

void SaveStore::tick(double frameSeconds) {
    if (closed_ || readOnly_) return;
    if (writerFailed_.exchange(false)) {
        // The writer could not save: count everything it did not make durable as unsaved again,
        // so the next attempt comes after the retry wait.
        handedGeneration_ = durableGeneration_.load();
        unsavedFor_ = 0.0;
    }
    if (generation_ == handedGeneration_) return;
    if (frameSeconds > 0.0) unsavedFor_ += frameSeconds;  // NaN and negative lengths count nothing
    if (unsavedFor_ >= retryDelay()) handOver();
}

void SaveStore::persistSoon() {
    if (closed_ || readOnly_ || failedInARow_.load() > 0) return;
    if (generation_ != handedGeneration_) handOver();
}

void SaveStore::handOver() {
    handedGeneration_ = generation_;
    unsavedFor_ = 0.0;
    if (generation_ <= durableGeneration_.load()) return;
    queue(snapshot());
}

uint64_t SaveStore::queue(Snapshot s) {
    uint64_t ticket;
    {
        std::lock_guard lock(queueMutex_);
        s.ticket = ticket = ++lastTicket_;
        pending_ = std::move(s);  // an older snapshot still waiting is simply replaced
    }
    queueReady_.notify_one();
    return ticket;
}

bool SaveStore::Flush() {
    if (generation_ <= durableGeneration_.load()) return true;
    if (readOnly_) return false;
    Snapshot s = snapshot();
    const uint64_t g = s.generation;
    bool ok;
    if (!writer_.joinable()) {
        ok = writeSnapshot(s);
    } else {
        // Even a synchronous save goes through the writer thread: one thread writes, in
        // generation order, so a background save can never land on top of a newer Flush.
        uint64_t ticket = queue(std::move(s));
        std::unique_lock lock(queueMutex_);
        writeDone_.wait(lock, [&] { return doneTicket_ >= ticket; });
        ok = doneOk_;
    }
    if (ok) {
        handedGeneration_ = g;
        unsavedFor_ = 0.0;
    }
    return ok;
}

bool SaveStore::close() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(queueMutex_);
            stopWriter_ = true;
            pending_.reset();  // the final save below covers it
        }
        queueReady_.notify_one();
        writer_.join();
    }
    if (!closed_) {
        closed_ = true;
        if (!Flush() && !readOnly_)
            log::error(str("save: closing with changes that never reached ", file_.string(), " (", lastSaveError(),
                           "); the last good save is what the next start loads"));
    }
    return allSaved();
}

std::string SaveStore::lastSaveError() const {
    std::lock_guard lock(queueMutex_);
    return lastError_;
}

void SaveStore::waitForWriter() {
    std::unique_lock lock(queueMutex_);
    writeDone_.wait(lock, [this] { return stopWriter_ || !writer_.joinable() || doneTicket_ >= lastTicket_; });
}

void SaveStore::writerLoop() {
    for (;;) {
        Snapshot job;
        {
            std::unique_lock lock(queueMutex_);
            queueReady_.wait(lock, [this] { return stopWriter_ || pending_.has_value(); });
            if (stopWriter_) return;
            job = std::move(*pending_);
            pending_.reset();
        }
        bool ok = writeSnapshot(job);
        if (!ok) writerFailed_.store(true);
        {
            std::lock_guard lock(queueMutex_);
            doneTicket_ = job.ticket;
            doneOk_ = ok;
        }
        writeDone_.notify_all();
    }
}

namespace {
// The errors a file system gives when it cannot make hard links at all.
bool noHardLinks(std::error_code e) {
    return e == std::errc::operation_not_permitted || e == std::errc::operation_not_supported ||
           e == std::errc::function_not_supported || e == std::errc::too_many_links;
}
}  // namespace

bool SaveStore::writeSnapshot(const Snapshot& s) {
    if (s.generation <= durableGeneration_.load()) return true;

    const char* step = "";
    std::error_code ec;
    auto failed = [&](std::error_code e, const char* what) {
        ec = e;
        step = what;
        return static_cast<bool>(e);
    };

    FileSystem::Handle h = -1;
    bool open = false;
    bool ok = false;
    do {
        // Whatever a save that did not finish left under the temporary name goes first.
        if (failed(clearName(temp_), "clearing the temporary file's name")) break;
        if (failed(fs_.openForWrite(temp_, h), "creating the temporary file")) break;
        open = true;
        if (failed(fs_.write(h, s.bytes), "writing the temporary file")) break;
        if (failed(fs_.sync(h), "syncing the temporary file")) break;
        open = false;
        if (failed(fs_.close(h), "closing the temporary file")) break;
        if (mainIsGood_ && !keepBackup_) {
            // The file about to be replaced becomes the backup. A hard link keeps save.txt in
            // place the whole time, so a crash never leaves the folder without it.
            if (failed(clearName(backupTemp_), "clearing the backup's temporary name")) break;
            std::error_code linked = fs_.link(file_, backupTemp_);
            bool mainGone = linked == std::errc::no_such_file_or_directory;  // deleted by hand
            if (linked && !mainGone && noHardLinks(linked)) {
                // FAT cards and some shares have no hard links: move the old file to the backup
                // instead. Until the rename below, the folder holds only the backup, which the
                // loader takes when save.txt is missing.
                if (failed(renameOver(file_, backup_), "moving the old save to the backup")) break;
            } else {
                if (!mainGone && failed(linked, "linking the backup")) break;
                if (!mainGone && failed(renameOver(backupTemp_, backup_), "renaming the backup")) break;
            }
        }
        if (failed(renameOver(temp_, file_), "renaming the temporary file over the save file")) break;
        mainIsGood_ = true;
        if (failed(fs_.syncDir(dir_), "syncing the save folder")) break;
        ok = true;
    } while (false);

    if (ok) {
        durableGeneration_.store(s.generation);
        ++savesWritten_;
        noteResult(true, {});
        return true;
    }
    if (open) fs_.close(h);
    fs_.remove(temp_);
    fs_.remove(backupTemp_);
    noteResult(false, str(step, " failed (", ec.message(), ")"));
    return false;
}

void SaveStore::noteResult(bool ok, const std::string& why) {
    // A refused disk fails every attempt: one line for the first, then a summary now and then.
    unsigned before = failedInARow_.load();
    if (ok) {
        if (before > 0)
            log::info(str("save: saving to ", file_.string(), " works again (", before,
                          before == 1 ? " attempt" : " attempts", " had failed)"));
        failedInARow_.store(0);
        unreportedFailures_ = 0;
    } else if (before == 0) {
        log::error(str("save: could not save ", file_.string(), ": ", why,
                       "; the last good save is kept and saving will be retried"));
        failedInARow_.store(1);
    } else {
        failedInARow_.store(before + 1);
        if (++unreportedFailures_ >= kFailuresPerReport) {
            log::error(str("save: still cannot save ", file_.string(), ": ", unreportedFailures_,
                           " more attempts failed since the last report, ", before + 1,
                           " in a row (latest: ", why, ")"));
            unreportedFailures_ = 0;
        }
    }
    std::lock_guard lock(queueMutex_);
    lastError_ = ok ? std::string{} : why;
}

std::filesystem::path SaveStore::unusedName(const std::string& base) {
    std::filesystem::path target = dir_ / base;
    for (int n = 2; fs_.exists(target); ++n) target = dir_ / (base + "-" + std::to_string(n));
    return target;
}

std::error_code SaveStore::moveAside(const std::filesystem::path& name) {
    // Not a file of ours: a folder made by hand or by a tool. Moved, never deleted.
    std::filesystem::path aside = unusedName(name.filename().string() + ".in-the-way-" + stamp());
    if (std::error_code moved = fs_.rename(name, aside)) return moved;
    log::warn(str("save: ", name.filename().string(), " in ", dir_.string(),
                  " is not a file of ours and stood in the way of saving; moved it to ",
                  aside.filename().string()));
    return {};
}

std::error_code SaveStore::clearName(const std::filesystem::path& name) {
    std::error_code ec = fs_.remove(name);
    if (!ec || ec == std::errc::no_such_file_or_directory) return {};
    // unlink gives EISDIR for a folder on Linux, EPERM elsewhere.
    if (ec != std::errc::is_a_directory && ec != std::errc::operation_not_permitted) return ec;
    return moveAside(name);
}

std::error_code SaveStore::renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec = fs_.rename(from, to);
    // Only a folder at TO is moved; a file there is what the rename replaces.
    if (ec != std::errc::is_a_directory) return ec;
    if (std::error_code moved = moveAside(to)) return moved;
    return fs_.rename(from, to);
}

// --- loading -----------------------------------------------------------------------------------

void SaveStore::load() {
    if (readOnly_) {
        if (!fs_.exists(dir_)) return;  // nothing saved yet; and a reader makes no folder
    } else {
        if (std::error_code ec = fs_.createDirectories(dir_)) {
            log::error(str("save: could not create the save folder ", dir_.string(), " (", ec.message(),
                           "); saved values will not be kept"));
            return;
        }
        removeLeftovers();
    }
    bool mainFound = fs_.exists(file_);
    if (mainFound && loadFile(file_, "the save file")) {
        mainIsGood_ = true;
        return;
    }
    bool backupFound = fs_.exists(backup_);
    if (backupFound && loadFile(backup_, "the backup")) {
        log::warn(str("save: loaded the backup ", backup_.string(), " instead of ", file_.string()));
        if (!readOnly_) changed();  // write a good save.txt again soon
        return;
    }
    if (mainFound || backupFound) log::error("save: no readable save file; starting with no saved values");
    if (backupFound && !readOnly_ && fs_.exists(backup_)) {
        // Unreadable now and not set aside: it may still be the last good copy.
        keepBackup_ = true;
        log::warn(str("save: ", backup_.string(), " is left as it is; this run keeps no backup"));
    }
}

bool SaveStore::loadFile(const std::filesystem::path& path, const char* what) {
    std::string why;
    try {
        std::string bytes;
        std::vector<Entry> loaded;
        if (std::error_code ec = fs_.readFile(path, bytes, kMaxFileBytes)) {
            why = "cannot be read (" + ec.message() + ")";
        } else if (!decodeSave(bytes, loaded, why)) {
            why = "is damaged (" + why + ")";
        } else {
            decltype(values_) values;
            for (Entry& e : loaded) {
                switch (e.type) {
                    case Type::Int: values.emplace(std::move(e.key), e.intValue); break;
                    case Type::Float: values.emplace(std::move(e.key), e.floatValue); break;
                    case Type::String: values.emplace(std::move(e.key), std::move(e.stringValue)); break;
                }
            }
            values_ = std::move(values);
            return true;
        }
    } catch (const std::exception& e) {
        // Out of memory on a huge file, mostly: a file that cannot be read, like any other.
        why = str("cannot be read (", e.what(), ")");
    }
    std::string problem = str(what, " ", path.string(), " ", why);
    if (readOnly_) {
        log::error(str("save: ", problem, "; left as it is"));
    } else {
        setAside(path, problem);
    }
    return false;
}

void SaveStore::setAside(const std::filesystem::path& path, const std::string& why) {
    std::filesystem::path target = unusedName(path.filename().string() + ".damaged-" + stamp());
    if (std::error_code ec = fs_.rename(path, target)) {
        log::error(str("save: ", why, "; it could not be set aside (", ec.message(), ")"));
        return;
    }
    fs_.syncDir(dir_);
    log::error(str("save: ", why, "; set aside as ", target.filename().string()));
}

void SaveStore::removeLeftovers() {
    // A temporary file is only ever half of a save that did not finish: the previous save.txt
    // is still complete, so the leftover goes.
    for (const std::filesystem::path& p : {temp_, backupTemp_}) {
        if (!fs_.exists(p)) continue;
        std::error_code ec = fs_.remove(p);
        if (!ec) {
            log::info(str("save: removed ", p.filename().string(), " left by an unfinished save"));
            continue;
        }
        if (ec == std::errc::is_a_directory || ec == std::errc::operation_not_permitted) ec = moveAside(p);
        if (ec) log::warn(str("save: could not remove the leftover ", p.string(), ": ", ec.message()));
    }
}

}  // namespace cl
