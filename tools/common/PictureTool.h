#pragma once
// The shared command line of our picture tools: `TOOL DIR` writes every picture under DIR;
// `TOOL --check DIR` writes nothing and exits 1, naming each file, when a committed picture is
// missing or differs from what the tool makes now.

#include <filesystem>
#include <functional>
#include <vector>

namespace cl::tools {

struct Picture {
    std::filesystem::path file;  // relative to DIR
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first
};

// Runs the tool over the pictures `make` returns for DIR; the exit code.
int runPictureTool(int argc, char** argv, const char* tool, const std::function<std::vector<Picture>()>& make);

}  // namespace cl::tools
