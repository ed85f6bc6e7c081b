// The menu and splash scenes are generated: the files in content/ must be what the generator
// writes from the gameplay scenes they sit next to and the bus sources.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(MenuContent, TheSceneFilesAreWhatMenugenWritesFromTheGameplayScene) {
    namespace fs = std::filesystem;
    const fs::path content = COACHLINE_SOURCE_CONTENT_DIR;
    const fs::path tool = content.parent_path() / "tools" / "levelgen" / "menugen.py";
    TempDir dir;
    fs::create_directories(dir / "scenes");
    for (const char* scene : {"Game_PlayScene.json", "Game_PlayCity.json"})
        fs::copy_file(content / "scenes" / scene, dir / "scenes" / scene);
    fs::copy(content / "levels", dir / "levels", fs::copy_options::recursive);
    CommandResult r = runProgram(COACHLINE_PYTHON3, {tool.string(), dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* scene : {"SplashScene.json", "Main_MenuScene.json"}) {
        EXPECT_EQ(readFile(dir / "scenes" / scene), readFile(content / "scenes" / scene))
            << scene << " differs from what tools/levelgen/menugen.py writes; run it";
    }
}

}  // namespace
}  // namespace cl::test
