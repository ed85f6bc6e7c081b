// `coachline autoplay` as support would run it: the first off-road level from an empty folder.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/save/SaveStore.h"
#include "support/ContentCounts.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

// getline drops the line ends, so a newline at the end of the text adds no empty entry and back()
// is the last line printed. Empty text gives an empty list, which is why the test checks for that
// before calling back().
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(Autoplay, FirstOffroadLevelCompletesFromAnEmptyDataFolder) {
    TempDir dir;
    // Nothing here creates "fresh", so the command starts without a data folder.
    const std::string data = (dir / "fresh").string();
    CommandResult r = runCoachline({"autoplay", "--mode", "offroad", "--level", "0", "--data-dir", data});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    std::vector<std::string> out = lines(r.out);
    ASSERT_FALSE(out.empty());
    int stops = 0;
    // rfind from position 0 can match only at the start, which makes it a prefix test; its result
    // adds 0 or 1.
    for (const std::string& l : out) stops += l.rfind("stop ", 0) == 0;
    EXPECT_EQ(stops, 2) << r.out;  // the pick-up and the drop-off
    const std::string& last = out.back();
    EXPECT_EQ(last.rfind("result: outcome=LevelComplete mode=", 0), 0u) << last;
    for (const char* part : {" level=0 ", " paid=", " balance=", " unlocked=", " sim_seconds=", " frames=",
                             " wall_seconds="})
        EXPECT_NE(last.find(part), std::string::npos) << part << " in " << last;

    // What `coachline save dump` then shows: the level's outcome and the results screen's pay.
    CommandResult dump = runCoachline({"--data-dir", data, "save", "dump"});
    ASSERT_EQ(dump.exitCode, 0);
    // The parts must add up: 400 earned and 50 for time make the total of 450, the same sum as
    // paid= in the result line.
    for (const char* line : {"GameOver\tstring\tLevelComplete\n", "Earning\tint\t400\n", "Time\tint\t50\n",
                             "TotalEarning\tint\t450\n", "LevelUnlocked\tint\t1\n"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << " in\n" << dump.out;
    EXPECT_NE(last.find(" paid=450 "), std::string::npos) << last;
    EXPECT_NE(last.find(" unlocked=1 "), std::string::npos) << last;
}

TEST(Autoplay, UnknownModeOrLevelOutsideTheListIsRefused) {
    CommandResult badMode = runCoachline({"autoplay", "--mode", "space", "--level", "0"});
    EXPECT_EQ(badMode.exitCode, 2);
    CommandResult noLevel = runCoachline({"autoplay", "--mode", "offroad", "--level", "40"});
    EXPECT_EQ(noLevel.exitCode, 2);
    // The upper bound comes from the content, so the message still matches when levels are added:
    // five levels read "0 to 4".
    const int levels = contentChoices(ModeSelected::OffroadWorld).levels;
    EXPECT_EQ(noLevel.err, "coachline: no level 40: off-road has levels 0 to " + std::to_string(levels - 1) + "\n");
}

}  // namespace
}  // namespace cl::test
