// coachline-textures DIR: paints every surface texture as DIR/NAME.png. coachline-textures --check
// DIR: exit 1, naming each file, when a committed texture is missing or differs from what this tool
// paints now.
#include "../common/PictureTool.h"
#include "Textures.h"

int main(int argc, char** argv) {
    return cl::tools::runPictureTool(argc, argv, "coachline-textures", [] {
        std::vector<cl::tools::Picture> out;
        for (const std::string& name : cl::textures::names()) {
            cl::textures::Texture t = cl::textures::paint(name);
            out.push_back({name + ".png", t.size, t.size, std::move(t.rgba)});
        }
        return out;
    });
}
