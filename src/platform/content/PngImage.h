#pragma once
// Reading PNG files as RGBA pixels: the ground and wall textures, and the tools that check them.

#include <filesystem>
#include <string>
#include <vector>

namespace cl {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width × height × 4, top row first
};

// The file's pixels as 8-bit RGBA; false, with the reason in `error`, when it cannot be read or
// is not a PNG. Pictures larger than 8192 a side are refused: no texture of ours is that big.
bool decodePng(const std::filesystem::path& file, RgbaImage& out, std::string& error);

}  // namespace cl
