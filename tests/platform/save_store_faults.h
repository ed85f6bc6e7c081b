#pragma once
// A file-system seam for the save store's tests: the real calls, recorded, with any one of them
// (or every call of one kind) made to fail the way a full or broken disk would.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/save/FileSystem.h"
#include "platform/save/SaveStore.h"

namespace cl::test {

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
    void refuse(std::string op, std::errc error) {
        std::lock_guard lock(mutex_);
        refuseOp_ = std::move(op);
        refuseError_ = error;
    }
    void allow() {
        std::lock_guard lock(mutex_);
        refuseOp_.clear();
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
        if (refuseOp_ == op) return std::make_error_code(refuseError_);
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
    std::string refuseOp_;
    std::errc refuseError_ = std::errc::io_error;
};

}  // namespace cl::test
