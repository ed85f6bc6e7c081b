#include <gtest/gtest.h>

#include <cstdlib>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(PlayWithoutDisplay, SaysSoInOneLine) {
    TempDir dir;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CommandResult r = runCoachline({"--data-dir", dir.path().string(), "play"});
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("coachline: ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace cl::test
