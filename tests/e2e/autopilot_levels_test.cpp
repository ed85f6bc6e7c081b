// Every off-road and city level of the game's own content is winnable with every bus: the
// autopilot, driving like a careful player, finishes each with at least 30 % of its time limit
// left, and in town touches no traffic car and no walker on the way.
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
    for (ModeSelected mode : {ModeSelected::OffroadWorld, ModeSelected::CityMode}) {
        forEveryLevelAndBus(mode, [mode](int level, int bus) {
            AutoplayRun run = autoplayLevel(mode, level, bus);
            const AutoplayResult& r = run.result;
            const std::string& what = run.story;
            EXPECT_TRUE(r.completed()) << what;
            EXPECT_EQ(r.stopsReached, 2) << what;
            EXPECT_GT(r.timeLimit, 0.0f) << what;
            EXPECT_GE(r.secondsLeft, 0.3f * r.timeLimit) << what;
            EXPECT_EQ(r.carsTouched, 0) << what;
            EXPECT_EQ(r.walkersTouched, 0) << what;
        });
    }
}

}  // namespace
}  // namespace cl::test
