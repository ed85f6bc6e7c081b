// How often a whole level makes the store write: the countdown rewrites "Time" every second, and
// saves still come about two seconds apart, not with every change.
#include <gtest/gtest.h>

#include "platform/save/SaveStore.h"
#include "support/AutoplayRun.h"

namespace cl {
namespace {

TEST(SaveStoreInALevel, AWholeLevelMakesAFewDozenSavesAtMost) {
    test::AutoplayRun run = test::autoplayLevel(ModeSelected::OffroadWorld, 0, 0);
    ASSERT_TRUE(run.result.completed()) << run.story;
    EXPECT_TRUE(run.result.saved) << run.result.saveProblem;
    // One save per spacing, plus one at each scene change and the final ones.
    const double spaced = run.result.simSeconds / SaveStore::kPersistDelaySeconds + 6;
    EXPECT_GE(run.result.saves, 2u) << run.story;
    EXPECT_LE(static_cast<double>(run.result.saves), spaced) << run.story;
}

}  // namespace
}  // namespace cl
