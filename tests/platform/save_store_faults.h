#pragma once
// Shared by the save store's tests: a fixture with a fresh folder, one with a save.txt/save.bak
// pair, and a file-system seam that records the real calls and makes any one of them (or every
// call of one kind) fail the way a full or broken disk would.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/core/Log.h"
#include "platform/save/FileSystem.h"
#include "platform/save/SaveFormat.h"
#include "platform/save/SaveStore.h"
#include "support/TempDir.h"

namespace cl::test {

namespace fs = std::filesystem;

// The real file system with a record of every call, and a way to make one call fail.
class FaultyFileSystem : public FileSystem {
public:
    // Fails call number INDEX (counting every call from now on).
    void failCall(std::size_t index, std::errc error = std::errc::io_error) {
        std::lock_guard lock(mutex_);
        failIndex_ = calls_.size() + index;
        failError_ = error;
    }
    // Fails the next call of operation OP.
    void failNext(std::string op, std::errc error = std::errc::io_error) {
        std::lock_guard lock(mutex_);
        failOp_ = std::move(op);
        failError_ = error;
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Every file that became save.txt, in order.
    std::vector<std::string> installed() const {
        std::lock_guard lock(mutex_);
        return installed_;
    }
    // Fails every call of OP from now on, until allow().
    void refuse(const std::string& op, std::errc error) {
        std::lock_guard lock(mutex_);
        refused_[op] = error;
    }
    void allow() {
        std::lock_guard lock(mutex_);
        refused_.clear();
    }
    std::size_t count(std::string_view op) const {
        std::lock_guard lock(mutex_);
        return std::count(calls_.begin(), calls_.end(), op);
    }

    std::error_code openForWrite(const Path& f, Handle& out) override {
        if (auto e = step("open")) return e;
        return real_.openForWrite(f, out);
    }
    std::error_code write(Handle h, std::string_view bytes) override {
        if (auto e = step("write")) {
            real_.write(h, bytes.substr(0, bytes.size() / 2));  // a disk that fills up half way
            return e;
        }
        return real_.write(h, bytes);
    }
    std::error_code sync(Handle h) override {
        if (auto e = step("sync")) return e;
        return real_.sync(h);
    }
    std::error_code close(Handle h) override {
        if (auto e = step("close")) {
            real_.close(h);
            return e;
        }
        return real_.close(h);
    }
    std::error_code rename(const Path& a, const Path& b) override {
        if (auto e = step("rename")) return e;
        std::string bytes;
        if (b.filename() == "save.txt") real_.readFile(a, bytes, SaveStore::kMaxFileBytes);
        std::error_code ec = real_.rename(a, b);
        if (!ec && b.filename() == "save.txt") {
            std::lock_guard lock(mutex_);
            installed_.push_back(std::move(bytes));
        }
        return ec;
    }
    std::error_code link(const Path& a, const Path& b) override {
        if (auto e = step("link")) return e;
        return real_.link(a, b);
    }
    std::error_code syncDir(const Path& d) override {
        if (auto e = step("syncDir")) return e;
        return real_.syncDir(d);
    }
    std::error_code readFile(const Path& f, std::string& out, std::size_t maxBytes) override {
        if (auto e = step("readFile")) return e;
        return real_.readFile(f, out, maxBytes);
    }
    std::error_code remove(const Path& f) override {
        if (auto e = step("remove")) return e;
        return real_.remove(f);
    }
    bool exists(const Path& f) override {
        if (step("exists")) return false;
        return real_.exists(f);
    }
    std::error_code list(const Path& d, std::vector<std::string>& names) override {
        if (auto e = step("list")) return e;
        return real_.list(d, names);
    }
    std::error_code createDirectories(const Path& d) override {
        if (auto e = step("createDirectories")) return e;
        return real_.createDirectories(d);
    }

private:
    std::error_code step(const char* op) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(op);
        if (auto it = refused_.find(op); it != refused_.end()) return std::make_error_code(it->second);
        if (calls_.size() - 1 == failIndex_ || failOp_ == op) {
            failIndex_ = SIZE_MAX;
            failOp_.clear();
            return std::make_error_code(failError_);
        }
        return {};
    }

    PosixFileSystem real_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::string> installed_;
    std::size_t failIndex_ = SIZE_MAX;
    std::string failOp_;
    std::errc failError_ = std::errc::io_error;
    std::map<std::string, std::errc, std::less<>> refused_;
};

// Every test gets a fresh folder and a quiet log whose recent lines it can check.
class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEcho(false);
        log::clearRecent();
    }
    void TearDown() override { log::setEcho(true); }

    fs::path mainFile() const { return dir_.path() / "save.txt"; }
    fs::path backupFile() const { return dir_.path() / "save.bak"; }

    // What a file on disk holds, read the way the store reads it.
    static std::vector<SaveEntry> decoded(const fs::path& file, bool* ok = nullptr) {
        std::vector<SaveEntry> out;
        std::string why;
        bool good = decodeSave(readFile(file), out, why);
        if (ok) *ok = good;
        return out;
    }

    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Waits for the writer thread to finish something the test cannot join on.
    template <class Pred>
    static bool eventually(Pred pred) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TempDir dir_;
};

inline SaveEntry intEntry(std::string key, int32_t v) {
    SaveEntry e;
    e.key = std::move(key);
    e.type = SaveType::Int;
    e.intValue = v;
    return e;
}

// Builds save.txt (newer values) and save.bak (older values) the way two saves leave them.
class DamagedSaveTest : public SaveStoreTest {
protected:
    void SetUp() override {
        SaveStoreTest::SetUp();
        SaveStore store(dir_.path());
        store.WriteInt("LevelUnlocked", 2);
        store.WriteString("UserInput", "Old \"name\"");
        ASSERT_TRUE(store.Flush());
        older_ = store.entries();
        store.WriteInt("LevelUnlocked", 3);
        store.WriteFloat("MusicVolume", 0.5f);
        ASSERT_TRUE(store.Flush());
        goodMain_ = readFile(mainFile());
        goodBackup_ = readFile(backupFile());
        ASSERT_EQ(decoded(backupFile()), older_);
    }

    // Puts DAMAGED in place of save.txt and opens a store on the folder.
    void expectBackupUsed(const std::string& damaged) {
        for (const std::string& name : filesInDir()) fs::remove(dir_.path() / name);
        writeFile(mainFile(), damaged);
        writeFile(backupFile(), goodBackup_);
        log::clearRecent();

        SaveStore store(dir_.path());
        EXPECT_EQ(store.entries(), older_);
        auto files = filesInDir();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], "save.bak");
        EXPECT_TRUE(files[1].starts_with("save.txt.damaged-")) << files[1];
        EXPECT_EQ(readFile(dir_.path() / files[1]), damaged);
        EXPECT_TRUE(log::contains("is damaged")) << "no log line for the damaged file";
        EXPECT_TRUE(log::contains("set aside as " + files[1]));
    }

    std::vector<SaveEntry> older_;
    std::string goodMain_;
    std::string goodBackup_;
};

}  // namespace cl::test
