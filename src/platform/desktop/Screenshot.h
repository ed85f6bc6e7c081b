#pragma once
#include <filesystem>
#include <string>

namespace cl {

// Reads the current GL back buffer (what the last frame drew) and writes it as a PNG.
// False, with the reason in `error`, when the file cannot be written.
bool saveScreenshot(int width, int height, const std::filesystem::path& file, std::string& error);

}  // namespace cl
