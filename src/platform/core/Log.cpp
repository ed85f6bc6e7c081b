#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

namespace cl {

bool parseLogLevel(std::string_view text, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> names[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warn", LogLevel::Warn},
        {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto& [name, lvl] : names) {
        if (name == text) {
            out = lvl;
            return true;
        }
    }
    return false;
}

namespace log {
namespace {

constexpr std::size_t kHistory = 4096;

struct State {
    std::mutex mutex;  // the loader thread logs too
    LogLevel level = LogLevel::Info;
    bool echo = true;
    std::ofstream file;
    std::filesystem::path filePath;
    std::uintmax_t fileBytes = 0;
    std::uintmax_t maxFileBytes = kMaxFileBytes;
    std::deque<std::string> history;
    std::map<int, Sink> sinks;
    int nextSink = 1;
};

State& state() {
    static State s;
    return s;
}

// FILE.1 for the lines so far, and a fresh FILE. Caller holds the lock.
void rotate(State& s) {
    s.file.close();
    std::filesystem::path older = s.filePath;
    older += ".1";
    std::error_code ec;
    std::filesystem::rename(s.filePath, older, ec);
    // Should the rename fail, the file starts over anyway: a capped log beats a full disk.
    s.file.open(s.filePath, std::ios::trunc);
    s.fileBytes = 0;
    if (ec && s.file) {
        std::string note = "warning: could not keep the older log as " + older.string() + " (" + ec.message() + ")\n";
        s.file << note;
        s.fileBytes = note.size();
    }
}

// A line below the level goes only to the history and the sinks, so that a test or a script can
// still ask for it; at or above the level it goes to stderr and the file too.
void write(LogLevel lvl, std::string_view prefix, std::string_view text) {
    State& s = state();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.level == LogLevel::Off) return;
        std::string lineText;
        lineText.reserve(prefix.size() + text.size());
        lineText.append(prefix).append(text);
        bool out = lvl >= s.level;
        if (out && s.echo) {
            std::fwrite(lineText.data(), 1, lineText.size(), stderr);
            std::fputc('\n', stderr);
        }
        if (out && s.file.is_open()) {
            const std::uintmax_t bytes = lineText.size() + 1;
            if (s.fileBytes > 0 && s.fileBytes + bytes > s.maxFileBytes) rotate(s);
            s.file << lineText << '\n';
            s.file.flush();
            s.fileBytes += bytes;
        }
        s.history.push_back(std::move(lineText));
        if (s.history.size() > kHistory) s.history.pop_front();
        if (s.sinks.empty()) return;
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks) sink(lvl, text);
}

}  // namespace

// The game's diagnostic lines are for whoever is looking into a problem: written only at debug.
void line(std::string_view text) { write(LogLevel::Debug, "", text); }
void debug(std::string_view text) { write(LogLevel::Debug, "debug: ", text); }
void info(std::string_view text) { write(LogLevel::Info, "", text); }
void warn(std::string_view text) { write(LogLevel::Warn, "warning: ", text); }
void error(std::string_view text) { write(LogLevel::Error, "error: ", text); }

void setLevel(LogLevel lvl) {
    std::lock_guard lock(state().mutex);
    state().level = lvl;
}

LogLevel level() {
    std::lock_guard lock(state().mutex);
    return state().level;
}

void setFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.filePath = file;
    s.maxFileBytes = maxBytes;
    if (file.empty()) return;
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    s.fileBytes = ec ? 0 : size;
    if (s.fileBytes >= maxBytes) {
        rotate(s);  // left over from earlier runs
    } else {
        s.file.open(file, std::ios::app);
    }
    if (!s.file) std::cerr << "warning: cannot open the log file " << file.string() << '\n';
}

void setEcho(bool toStderr) {
    std::lock_guard lock(state().mutex);
    state().echo = toStderr;
}

std::vector<std::string> recent() {
    std::lock_guard lock(state().mutex);
    return {state().history.begin(), state().history.end()};
}

bool contains(std::string_view text) {
    std::lock_guard lock(state().mutex);
    for (auto& l : state().history)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void clearRecent() {
    std::lock_guard lock(state().mutex);
    state().history.clear();
}

int addSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    int id = state().nextSink++;
    state().sinks.emplace(id, std::move(sink));
    return id;
}

void removeSink(int id) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(id);
}

}  // namespace log
}  // namespace cl
