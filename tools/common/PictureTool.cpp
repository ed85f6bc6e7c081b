/*
 * Turns the pictures a tool makes into PNG files under a folder, or compares them with the files
 * already there. Both modes walk the same list from `make`: writing stops at the first failure,
 * while checking goes on so that one run reports every bad file.
 */
#include "PictureTool.h"

#include <iostream>
#include <string>

#include "platform/content/PngImage.h"
#include "platform/desktop/Screenshot.h"

namespace cl::tools {

int runPictureTool(int argc, char** argv, const char* tool, const std::function<std::vector<Picture>()>& make) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: " << tool << " [--check] DIR\n";
        return 2;
    }
    // DIR is the last argument in both forms: argv[1] when writing, argv[2] after --check.
    const std::filesystem::path dir = argv[argc - 1];
    int problems = 0;
    for (const Picture& p : make()) {
        const std::filesystem::path file = dir / p.file;
        std::string why;
        if (!check) {
            // With `ec` passed, a folder that can't be made doesn't throw here.
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            if (!encodePng(p.rgba, p.width, p.height, file, why)) {
                std::cerr << tool << ": " << why << '\n';
                return 1;
            }
            continue;
        }
        RgbaImage committed;
        if (!decodePng(file, committed, why)) {
            std::cerr << file.string() << ": " << why << '\n';
            ++problems;
        } else if (committed.width != p.width || committed.height != p.height) {
            std::cerr << file.string() << ": is " << committed.width << "x" << committed.height << '\n';
            ++problems;
        } else if (committed.pixels != p.rgba) {
            std::cerr << file.string() << ": differs from what " << tool << " makes; run " << tool << " "
                      << dir.string() << '\n';
            ++problems;
        }
    }
    return problems ? 1 : 0;
}

}  // namespace cl::tools
