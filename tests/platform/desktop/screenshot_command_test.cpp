// `coachline screenshot --mode` plays a level for a picture: never in the player's own saves.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>

#include "platform/ads/HouseAdDesigns.h"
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

// The menu with its house-ad banner along the bottom, dimmed under a dialog, and the same scene
// alone for a picture of it.
TEST(ScreenshotCommand, TheBannerIsDrawnFromContentAndASceneOnlyPictureLeavesItOut) {
    TempDir dir;
    auto bottomMiddle = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"screenshot", "--scene", "Main_MenuScene", "--size", "320x180",
                                         "--out", (dir / "shot.png").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        CommandResult r = runCoachline(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load((dir / "shot.png").string().c_str(), &w, &h, &n, 3);
        Color c{0, 0, 0, 0};
        if (!px) return c;
        // Inside the banner, right of its picture and left of its button, below its headline.
        const unsigned char* p = px + (static_cast<std::size_t>(h - 2) * static_cast<std::size_t>(w) + 160) * 3;
        c = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
        stbi_image_free(px);
        return c;
    };
    std::vector<ContentProblem> problems;
    Color want = readHouseAdDesigns(COACHLINE_SOURCE_CONTENT_DIR, problems).banner(0).background;
    ASSERT_TRUE(problems.empty());
    auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
    };
    // A fresh install's menu opens with the consent question and the daily rewards over it.
    const std::vector<std::string> closed = {"--press", "/ConsentCanvas/ConsentDialog/Card/Allow", "--press",
                                             "/DailyRewards/Window/Card/X", "--press", "/Canvas/AvatarPanel/Card/Close",
                                             "--gap", "0.3", "--after", "0.5"};
    EXPECT_TRUE(near(bottomMiddle(closed), want)) << "the first banner design's background";
    EXPECT_FALSE(near(bottomMiddle({"--scene-only"}), want));
    // Under the dialogs' dim layers the banner is dimmed with the menu.
    Color dimmed = bottomMiddle({});
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 0.7f * (want.r + want.g + want.b));
}

}  // namespace
}  // namespace cl::test
