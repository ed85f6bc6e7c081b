// Every level of the game's own content is winnable with every bus: the autopilot, driving like a
// careful player, finishes each with at least 30 % of its time limit left.
#include <gtest/gtest.h>

#include <sstream>

#include "players/Autopilot.h"
#include "platform/core/Log.h"
#include "support/AutoplayRun.h"

namespace cl::test {
namespace {

struct Case {
    ModeSelected mode;
    int level;
};

TEST(AutopilotLevels, EveryLevelCompletesWithEveryBusWithTimeToSpare) {
    log::setEcho(false);
    const std::vector<Case> levels{{ModeSelected::OffroadWorld, 0}, {ModeSelected::OffroadWorld, 1},
                                   {ModeSelected::OffroadWorld, 2}, {ModeSelected::OffroadWorld, 3},
                                   {ModeSelected::OffroadWorld, 4}};
    for (const Case& c : levels) {
        for (int bus = 0; bus < 3; ++bus) {
            AutoplayRun run = autoplayLevel(c.mode, c.level, bus);
            const AutoplayResult& r = run.result;
            const std::string& what = run.story;
            EXPECT_TRUE(r.completed()) << what;
            EXPECT_EQ(r.stopsReached, 2) << what;
            EXPECT_GT(r.timeLimit, 0.0f) << what;
            EXPECT_GE(r.secondsLeft, 0.3f * r.timeLimit) << what;
        }
    }
}

}  // namespace
}  // namespace cl::test
