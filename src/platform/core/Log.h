#pragma once
// The device log: the game's diagnostic lines exactly as written, plus the engine's own notices.
// Lines go to stderr and, once a data folder is known, to coachline.log inside it. A short history
// is kept in memory so that tests and scripted runs can ask what was logged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cl {

// Concatenates anything that streams: str("speed ", 4.5f, " m/s").
template <class... Args>
std::string str(Args&&... args) {
    std::ostringstream out;
    (out << ... << std::forward<Args>(args));
    return out.str();
}

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

// Parses "debug", "info", "warn", "error", "off"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

namespace log {

// A diagnostic line of the game, written exactly as given, at debug level.
void line(std::string_view text);

void debug(std::string_view text);
void info(std::string_view text);
void warn(std::string_view text);   // written as "warning: TEXT"
void error(std::string_view text);  // written as "error: TEXT"

void setLevel(LogLevel level);
LogLevel level();

// Each log file stays about this size at most.
inline constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

// Also write to FILE (appending). An empty path closes the file. When a line would take FILE
// past MAX_BYTES, FILE becomes FILE.1 (replacing the one before) and a fresh FILE starts, so
// the log keeps the latest one to two MAX_BYTES of lines.
void setFile(const std::filesystem::path& file, std::uintmax_t maxBytes = kMaxFileBytes);

// Keep stderr quiet (the file and the history still get every line).
void setEcho(bool toStderr);

// The most recent lines (with their prefixes), oldest first: those written out and those below
// the level alike. Nothing is kept with the log off.
std::vector<std::string> recent();
bool contains(std::string_view text);  // some recent line contains text
void clearRecent();

// Extra receivers (a front-end console, a test); returns an id for removeSink. A sink hears
// every line with its level, those below the log's level too, and picks what it wants.
using Sink = std::function<void(LogLevel, std::string_view)>;
int addSink(Sink sink);
void removeSink(int id);

}  // namespace log
}  // namespace cl
