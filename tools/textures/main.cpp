// coachline-textures DIR: paints every surface texture as DIR/NAME.png. coachline-textures --check
// DIR: exit 1, naming each file, when a committed texture is missing or differs from what this tool
// paints now.
#include <iostream>
#include <string>

#include "Textures.h"
#include "platform/desktop/Screenshot.h"
#include "platform/content/PngImage.h"

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: coachline-textures [--check] DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    int problems = 0;
    for (const std::string& name : cl::textures::names()) {
        const cl::textures::Texture t = cl::textures::paint(name);
        const std::filesystem::path file = dir / (name + ".png");
        std::string why;
        if (check) {
            cl::RgbaImage committed;
            if (!cl::decodePng(file, committed, why)) {
                std::cerr << file.string() << ": " << why << '\n';
                ++problems;
            } else if (committed.width != t.size || committed.height != t.size || committed.pixels != t.rgba) {
                std::cerr << file.string() << ": differs from what coachline-textures paints; run coachline-textures "
                          << dir.string() << '\n';
                ++problems;
            }
            continue;
        }
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!cl::encodePng(t.rgba, t.size, t.size, file, why)) {
            std::cerr << "coachline-textures: " << why << '\n';
            return 1;
        }
    }
    return problems ? 1 : 0;
}
