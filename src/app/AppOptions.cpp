#include "app/AppOptions.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "platform/core/TextFile.h"

namespace cl::app {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "coachline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "coachline";
    return std::filesystem::current_path() / "coachline-data";
}

std::filesystem::path defaultContentDir() {
    // A build runs from its tree: the sources' content folder is the one to use.
    return COACHLINE_SOURCE_CONTENT_DIR;
}

bool prepareDataDir(AppOptions& options) {
    options.dataDir = options.dataDirArg.empty() ? defaultDataDir() : std::filesystem::path(options.dataDirArg);
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options.dataDir)) {
        std::cerr << "coachline: cannot use data folder " << printable(options.dataDir.string()) << ": "
                  << (ec ? ec.message() : "not a folder") << '\n';
        return false;
    }
    log::setFile(options.dataDir / "coachline.log");
    return true;
}

bool RunDataDir::prepare(AppOptions& options) {
    if (options.dataDirArg.empty()) {
        // mkdtemp: a folder nobody else's run can be using.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "coachline-run-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "coachline: cannot make a temporary data folder in " << printable(base.string()) << '\n';
            return false;
        }
        temp_ = pattern;
        options.dataDirArg = temp_.string();
    }
    return prepareDataDir(options);
}

RunDataDir::~RunDataDir() {
    if (temp_.empty()) return;
    log::setFile({});
    std::error_code ec;
    std::filesystem::remove_all(temp_, ec);
}

namespace {
constexpr std::string_view kLogPointer = " (see the log)";
}

std::string RunDataDir::pointToLog(const std::string& text, const AppOptions& options) const {
    std::size_t at = text.find(kLogPointer);
    if (at == std::string::npos) return printable(text);
    std::string where = temporary() ? "" : " (see " + (options.dataDir / "coachline.log").string() + ")";
    return printable(text.substr(0, at) + where + text.substr(at + kLogPointer.size()));
}

std::string RunDataDir::explain(const std::string& problem, const AppOptions& options) const {
    std::string out = pointToLog(problem, options);
    if (!temporary() || problem.find(kLogPointer) == std::string::npos) return out;
    std::string lines;
    for (const std::string& line : log::recent())
        if (line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0)
            lines += "\ncoachline: log: " + printable(line);
    return out + (lines.empty() ? "; nothing was logged" : "; the log said:" + lines);
}

}  // namespace cl::app
