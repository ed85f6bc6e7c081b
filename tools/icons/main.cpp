// coachline-icons DIR: writes the game's icon at every size as DIR/NxN/apps/ID.png, the layout of
// an icon theme. coachline-icons --check DIR: exit 1, naming each file, when a committed icon is
// missing or differs from what this tool draws now.
#include <string>

#include "../common/PictureTool.h"
#include "Icon.h"

int main(int argc, char** argv) {
    return cl::tools::runPictureTool(argc, argv, "coachline-icons", [] {
        std::vector<cl::tools::Picture> out;
        for (int size : cl::icons::kSizes) {
            std::string n = std::to_string(size);
            out.push_back({std::filesystem::path(n + "x" + n) / "apps" / (std::string(COACHLINE_APP_ID) + ".png"), size,
                           size, cl::icons::drawIcon(size)});
        }
        return out;
    });
}
