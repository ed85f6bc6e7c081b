// `coachline screenshot --mode` plays a level for a picture: never in the player's own saves.
#include <gtest/gtest.h>

#include "platform/save/SaveStore.h"
#include "support/PlayerFolder.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(ScreenshotCommand, ALevelPlayedForAPictureUsesAFreshFolderUnlessOneIsGiven) {
    PlayerFolder dir;
    const std::vector<std::string> shot = {"screenshot", "--mode", "offroad", "--level", "1", "--at", "1",
                                           "--size", "320x180", "--out"};

    std::vector<std::string> args = shot;
    args.push_back((dir / "a.png").string());
    CommandResult r = runCoachline(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(dir / "a.png"), 0u);
    EXPECT_TRUE(dir.savesUntouched());
    EXPECT_TRUE(dir.tempEmpty());

    // Given a folder, it plays there: the level it picked is saved.
    args = {"--data-dir", (dir / "qa").string()};
    args.insert(args.end(), shot.begin(), shot.end());
    args.push_back((dir / "b.png").string());
    CommandResult kept = runCoachline(args);
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    SaveStore qa(dir / "qa");
    EXPECT_EQ(qa.ReadInt("LevelIndex"), 1);
}

}  // namespace
}  // namespace cl::test
