#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace cl {

// Reads the current GL back buffer (what the last frame drew) and writes it as a PNG.
// False, with the reason in `error`, when the file cannot be written.
bool saveScreenshot(int width, int height, const std::filesystem::path& file, std::string& error);

// Writes RGBA rows (top row first) as a PNG; false, with the reason in `error`, when it cannot.
bool encodePng(const std::vector<unsigned char>& rgba, int width, int height, const std::filesystem::path& file,
               std::string& error);

}  // namespace cl
