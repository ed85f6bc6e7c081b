// The game in a window starts where a player starts: the splash, which opens the main menu.
#include <gtest/gtest.h>

#include <csignal>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(StartAtSplash, PlayWithoutALevelOpensTheMenuNotALevel) {
    TempDir dir;
    bool signalled = false;
    const std::vector<std::string> args = {"--data-dir", dir.path().string(), "--log-level", "debug", "play",
                                           "--size", "640x360"};
    CommandResult r = runCoachlineOnAFullDisk(args, 1ul << 30, [&](const std::string& soFar, int pid) {
        if (!signalled && soFar.find("scene 'Main_MenuScene' starts") != std::string::npos) {
            signalled = true;
            ::kill(pid, SIGTERM);
        }
    });
    ASSERT_TRUE(signalled) << r.err;
    EXPECT_NE(r.err.find("scene 'SplashScene' starts"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Level 1:"), std::string::npos) << "no level was started";
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace cl::test
