#include "app/AppOptions.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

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
        std::cerr << "coachline: cannot use data folder " << options.dataDir.string() << ": "
                  << (ec ? ec.message() : "not a folder") << '\n';
        return false;
    }
    log::setFile(options.dataDir / "coachline.log");
    return true;
}

}  // namespace cl::app
