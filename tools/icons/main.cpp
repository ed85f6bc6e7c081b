// coachline-icons DIR: writes the game's icon at every size as DIR/NxN/apps/ID.png, the layout of
// an icon theme. coachline-icons --check DIR: exit 1, naming each file, when a committed icon is
// missing or differs from what this tool draws now.
#include <iostream>
#include <string>
#include <vector>

#include "Icon.h"
#include "platform/content/PngImage.h"
#include "platform/desktop/Screenshot.h"

namespace {

std::filesystem::path iconFile(const std::filesystem::path& dir, int size) {
    std::string n = std::to_string(size);
    return dir / (n + "x" + n) / "apps" / (std::string(COACHLINE_APP_ID) + ".png");
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: coachline-icons [--check] DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    int problems = 0;
    for (int size : cl::icons::kSizes) {
        const std::filesystem::path file = iconFile(dir, size);
        const std::vector<unsigned char> drawn = cl::icons::drawIcon(size);
        std::string why;
        if (check) {
            cl::RgbaImage committed;
            if (!cl::decodePng(file, committed, why)) {
                std::cerr << file.string() << ": " << why << '\n';
                ++problems;
            } else if (committed.width != size || committed.height != size) {
                std::cerr << file.string() << ": is " << committed.width << "x" << committed.height << '\n';
                ++problems;
            } else if (committed.pixels != drawn) {
                std::cerr << file.string() << ": differs from what coachline-icons draws; run coachline-icons "
                          << dir.string() << '\n';
                ++problems;
            }
            continue;
        }
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!cl::encodePng(drawn, size, size, file, why)) {
            std::cerr << "coachline-icons: " << why << '\n';
            return 1;
        }
    }
    return problems ? 1 : 0;
}
