// Every level of the game's own content is winnable with every bus: the autopilot, driving like a
// careful player, finishes each with at least 30 % of its time limit left.
#include <gtest/gtest.h>

#include <sstream>

#include "players/Autopilot.h"
#include "platform/core/Log.h"
#include "support/AutoplayRun.h"
#include "support/ContentCounts.h"

namespace cl::test {
namespace {

TEST(AutopilotLevels, EveryLevelCompletesWithEveryBusWithTimeToSpare) {
    log::setEcho(false);
    forEveryLevelAndBus(ModeSelected::OffroadWorld, [](int level, int bus) {
        AutoplayRun run = autoplayLevel(ModeSelected::OffroadWorld, level, bus);
        const AutoplayResult& r = run.result;
        const std::string& what = run.story;
        EXPECT_TRUE(r.completed()) << what;
        EXPECT_EQ(r.stopsReached, 2) << what;
        EXPECT_GT(r.timeLimit, 0.0f) << what;
        EXPECT_GE(r.secondsLeft, 0.3f * r.timeLimit) << what;
    });
}

}  // namespace
}  // namespace cl::test
