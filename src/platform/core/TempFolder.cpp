/*
 * Creates a uniquely named folder on construction and removes its tree on destruction, ignoring
 * removal errors.
 */
#include "platform/core/TempFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace cl {

std::filesystem::path TempFolder::base() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : dir;
}

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern = (base() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace cl
