// Every command that plays a level checks the mode, the level and the bus against the content
// before anything starts, and says what the content has.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ContentCounts.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

const std::filesystem::path kFixture =
    std::filesystem::path(COACHLINE_TEST_SCRIPTS_DIR).parent_path() / "fixtures" / "script";

TEST(LevelChoice, ALevelOrBusTheContentLacksIsRefusedBeforeAnythingStarts) {
    unsetenv("DISPLAY");  // were `play` to go on, it would play its demo and print a result
    unsetenv("WAYLAND_DISPLAY");
    // The game's own content says how many there are: the first index past each list is refused.
    const LevelChoices off = contentChoices(ModeSelected::OffroadWorld), park = contentChoices(ModeSelected::Parking),
                       city = contentChoices(ModeSelected::CityMode);
    const std::string pastCity = std::to_string(city.levels);
    const std::string cityLevels = "city has levels 0 to " + std::to_string(city.levels - 1);
    const std::string offLevels = "off-road has levels 0 to " + std::to_string(off.levels - 1);
    const std::string buses = "the game has buses 0 to " + std::to_string(off.buses - 1);
    const std::string pastOff = std::to_string(off.levels), pastBus = std::to_string(off.buses);
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"autoplay", "--mode", "offroad", "--level", "70"}, "no level 70: " + offLevels},
        {{"autoplay", "--mode", "parking", "--level", std::to_string(park.levels)},
         "no level " + std::to_string(park.levels) + ": parking has levels 0 to " + std::to_string(park.levels - 1)},
        {{"autoplay", "--mode", "parking", "--bus", pastBus}, "no bus " + pastBus + ": " + buses},
        {{"autoplay", "--mode", "city", "--level", pastCity}, "no level " + pastCity + ": " + cityLevels},
        {{"play", "--level", pastOff}, "no level " + pastOff + ": " + offLevels},
        {{"play", "--mode", "city", "--level", pastCity}, "no level " + pastCity + ": " + cityLevels},
        {{"screenshot", "--mode", "offroad", "--level", "99", "--out", "x.png"}, "no level 99: " + offLevels},
        {{"screenshot", "--mode", "offroad", "--bus", "99", "--out", "x.png"}, "no bus 99: " + buses},
        // Counted from the content in use: the script fixture has two city levels.
        {{"--content", kFixture.string(), "autoplay", "--mode", "city", "--level", "2"},
         "no level 2: city has levels 0 to 1"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {"--data-dir", dir.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommandResult r = runCoachline(args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << ' ' << c.reason;
        EXPECT_EQ(r.err, "coachline: " + c.reason + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir / "save.txt")) << c.reason;
    }
}

// A level that passes the check can still fail to start; the reason is never "see the log" of a
// folder that is gone.
TEST(LevelChoice, ALevelThatDoesNotStartNamesTheLogOrShowsWhatItSaid) {
    TempDir content;
    std::filesystem::create_directories(content / "scenes");
    writeFile(content / "build.json", R"({"scenes": ["Game_PlayScene"]})");
    // The start point is a root object, not under a level root: the controller cannot start.
    writeFile(content / "scenes" / "Game_PlayScene.json", R"({"objects": [
        {"name": "GamePlay", "components": [{"type": "GamePlayScript_", "Vehicles": ["/Bus"],
            "LevelOffroad": [{"levelno": "Level 1", "PlayerStartPoint": "/Start"}]}]},
        {"name": "Bus"}, {"name": "Start"}]})");

    TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    CommandResult temp = runCoachline({"--content", content.path().string(), "autoplay"});
    EXPECT_EQ(temp.exitCode, 1);
    EXPECT_EQ(temp.err,
              "coachline: the level did not start; the log said:\n"
              "coachline: log: error: GamePlayScript_: level 0 has no start point under a level root\n"
              "coachline: log: error: GamePlayScript_: the level did not start\n");
    EXPECT_EQ(temp.out.find("see the log"), std::string::npos) << temp.out;
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));

    TempDir data;
    CommandResult kept =
        runCoachline({"--content", content.path().string(), "autoplay", "--data-dir", data.path().string()});
    EXPECT_EQ(kept.exitCode, 1);
    const std::string log = (data / "coachline.log").string();
    EXPECT_EQ(kept.err, "coachline: the level did not start (see " + log + ")\n");
    EXPECT_NE(readFile(log).find("level 0 has no start point"), std::string::npos);
}

}  // namespace
}  // namespace cl::test
