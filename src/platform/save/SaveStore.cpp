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

SaveStore::SaveStore(std::filesystem::path dataDir, FileSystem* fs)
    : dir_(std::move(dataDir)),
      file_(dir_ / kFileName),
      backup_(dir_ / kBackupName),
      temp_(dir_ / (std::string(kFileName) + ".tmp")),
      backupTemp_(dir_ / (std::string(kBackupName) + ".tmp")),
      fs_(fs ? *fs : posixFileSystem()) {
    try {
        load();
    } catch (const std::exception& e) {
        // Out of memory or similar: still start, with nothing loaded.
        values_.clear();
        log::error(str("save: could not load ", file_.string(), ": ", e.what(),
                       "; starting with no saved values"));
    }
    writer_ = std::thread([this] { writerLoop(); });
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

void SaveStore::tick(double unscaledSeconds) {
    if (writerFailed_.load(std::memory_order_relaxed)) {
        // The writer could not save: count everything it did not make durable as unsaved again,
        // so the next attempt comes after another full delay.
        writerFailed_.store(false, std::memory_order_relaxed);
        handedGeneration_ = durableGeneration_.load();
        unsavedFor_ = 0.0;
    }
    if (generation_ == handedGeneration_ || closed_) return;
    unsavedFor_ += unscaledSeconds;
    if (unsavedFor_ >= kPersistDelaySeconds) handOver();
}

void SaveStore::persistSoon() {
    if (generation_ != handedGeneration_ && !closed_) handOver();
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

void SaveStore::close() {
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
        Flush();
    }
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
        if (failed(fs_.openForWrite(temp_, h), "creating the temporary file")) break;
        open = true;
        if (failed(fs_.write(h, s.bytes), "writing the temporary file")) break;
        if (failed(fs_.sync(h), "syncing the temporary file")) break;
        open = false;
        if (failed(fs_.close(h), "closing the temporary file")) break;
        if (mainIsGood_) {
            // The file about to be replaced becomes the backup. A hard link keeps save.txt in
            // place the whole time, so a crash never leaves the folder without it.
            fs_.remove(backupTemp_);
            std::error_code linked = fs_.link(file_, backupTemp_);
            bool mainGone = linked == std::errc::no_such_file_or_directory;  // deleted by hand
            if (linked && !mainGone && noHardLinks(linked)) {
                // FAT cards and some shares have no hard links: move the old file to the backup
                // instead. Until the rename below, the folder holds only the backup, which the
                // loader takes when save.txt is missing.
                if (failed(fs_.rename(file_, backup_), "moving the old save to the backup")) break;
            } else {
                if (!mainGone && failed(linked, "linking the backup")) break;
                if (!mainGone && failed(fs_.rename(backupTemp_, backup_), "renaming the backup")) break;
            }
        }
        if (failed(fs_.rename(temp_, file_), "renaming the temporary file over the save file")) break;
        mainIsGood_ = true;
        if (failed(fs_.syncDir(dir_), "syncing the save folder")) break;
        ok = true;
    } while (false);

    if (ok) {
        durableGeneration_.store(s.generation);
        return true;
    }
    if (open) fs_.close(h);
    fs_.remove(temp_);
    fs_.remove(backupTemp_);
    log::error(str("save: could not save ", file_.string(), ": ", step, " failed (", ec.message(),
                   "); the last good save is kept and saving will be retried"));
    return false;
}

// --- loading -----------------------------------------------------------------------------------

void SaveStore::load() {
    if (std::error_code ec = fs_.createDirectories(dir_)) {
        log::error(str("save: could not create the save folder ", dir_.string(), " (", ec.message(),
                       "); saved values will not be kept"));
        return;
    }
    removeLeftovers();
    bool mainFound = fs_.exists(file_);
    if (mainFound && loadFile(file_, "the save file")) {
        mainIsGood_ = true;
        return;
    }
    bool backupFound = fs_.exists(backup_);
    if (backupFound && loadFile(backup_, "the backup")) {
        log::warn(str("save: loaded the backup ", backup_.string(), " instead of ", file_.string()));
        changed();  // write a good save.txt again soon
        return;
    }
    if (mainFound || backupFound) log::error("save: no readable save file; starting with no saved values");
}

bool SaveStore::loadFile(const std::filesystem::path& path, const char* what) {
    std::string bytes;
    std::string why;
    std::vector<Entry> loaded;
    if (std::error_code ec = fs_.readFile(path, bytes)) {
        why = "cannot be read (" + ec.message() + ")";
    } else if (!decodeSave(bytes, loaded, why)) {
        why = "is damaged (" + why + ")";
    } else {
        values_.clear();
        for (Entry& e : loaded) {
            switch (e.type) {
                case Type::Int: values_.emplace(std::move(e.key), e.intValue); break;
                case Type::Float: values_.emplace(std::move(e.key), e.floatValue); break;
                case Type::String: values_.emplace(std::move(e.key), std::move(e.stringValue)); break;
            }
        }
        return true;
    }
    setAside(path, str(what, " ", path.string(), " ", why));
    return false;
}

void SaveStore::setAside(const std::filesystem::path& path, const std::string& why) {
    std::string base = path.filename().string() + ".damaged-" + stamp();
    std::filesystem::path target = dir_ / base;
    for (int n = 2; fs_.exists(target); ++n) target = dir_ / (base + "-" + std::to_string(n));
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
        if (std::error_code ec = fs_.remove(p)) {
            log::warn(str("save: could not remove the leftover ", p.string(), ": ", ec.message()));
        } else {
            log::info(str("save: removed ", p.filename().string(), " left by an unfinished save"));
        }
    }
}

}  // namespace cl
