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
    // Traffic meets the bus at other moments once the fly-over no longer delays the start: both
    // timings must hold.
    struct Pass {
        ModeSelected mode;
        bool introSeen;
    };
    for (Pass pass : {Pass{ModeSelected::OffroadWorld, false}, Pass{ModeSelected::CityMode, false},
                      Pass{ModeSelected::CityMode, true}}) {
        const ModeSelected mode = pass.mode;
        forEveryLevelAndBus(mode, [mode, pass](int level, int bus) {
            AutoplayRun run = autoplayLevel(mode, level, bus, pass.introSeen);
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
