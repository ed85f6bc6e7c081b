// The game in its window, quit by the window system, on a disk that takes no more bytes: the
// player is told the progress was not saved, and the exit code says so.
#include <gtest/gtest.h>

#include <csignal>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(SaveOnQuit, TheGameSaysSoAndExitsNonZeroWhenItsLastSaveFailed) {
    TempDir dir;
    bool signalled = false;
    const std::vector<std::string> args = {"--data-dir", dir.path().string(), "--log-level", "debug",
                                           "play", "--mode", "offroad", "--size", "640x360"};
    CommandResult r = runCoachlineOnAFullDisk(args, 40, [&](const std::string& soFar, int pid) {
            // Once the level is up (its debug line), close the game as the desktop would (SDL turns
            // SIGTERM into quit).
            if (!signalled && soFar.find("Level 1:") != std::string::npos) {
                signalled = true;
                ::kill(pid, SIGTERM);
            }
        });
    ASSERT_TRUE(signalled) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("coachline: the progress could not be saved: writing the temporary file failed (File too large)"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace cl::test
