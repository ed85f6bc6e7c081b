/*
 * Runs the game with both display variables taken out of the environment and reads its two output
 * streams: the notice must be on stderr and the level's result line on stdout. A command line
 * without a command has to reach the same outcome as play.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(PlayWithoutDisplay, SaysSoAndPlaysTheFirstLevelWithTheAutopilot) {
    TempDir dir;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CommandResult r = runCoachline({"--data-dir", dir.path().string(), "play"});
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    // rfind from position 0 can match only at the very start, so nothing may come before the
    // prefix.
    EXPECT_EQ(r.err.rfind("coachline: ", 0), 0u) << r.err;
    EXPECT_NE(r.out.find("result: outcome=LevelComplete mode=offroad level=0"), std::string::npos) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "save.txt")) << "the demo leaves the player's saves alone";
}

}  // namespace
}  // namespace cl::test

namespace cl::test {
namespace {

TEST(PlayWithoutDisplay, NoCommandAtAllMeansPlay) {
    TempDir dir;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CommandResult r = runCoachline({"--data-dir", dir.path().string()});
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("result: outcome=LevelComplete"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace cl::test
