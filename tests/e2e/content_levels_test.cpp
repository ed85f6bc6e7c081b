// The gameplay scene is what the level sources give, and a level or a bus is added in content
// alone: a new source file and its name in the list, and the generator run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/ResultsGame.h"
#include "setup/LevelChoice.h"
#include "support/AutoplayRun.h"
#include "support/ContentCounts.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

namespace fs = std::filesystem;

CommandResult levelgen(const std::vector<std::string>& args) {
    std::vector<std::string> all{COACHLINE_LEVELGEN};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(COACHLINE_PYTHON3, all);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replaceIn(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = slurp(p);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << p;
    text.replace(at, from.size(), to);
    std::ofstream(p) << text;
}

TEST(LevelSources, TheCommittedGameplaySceneIsWhatTheSourcesGive) {
    CommandResult r = levelgen({"--check", COACHLINE_SOURCE_CONTENT_DIR});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// The level sources and the committed scene, copied into DIR/content.
fs::path sourcesCopy(const TempDir& dir) {
    const fs::path content = dir.path() / "content";
    fs::create_directories(content / "levels");
    fs::create_directories(content / "scenes");
    fs::copy(fs::path(COACHLINE_SOURCE_CONTENT_DIR) / "levels", content / "levels", fs::copy_options::recursive);
    fs::copy_file(fs::path(COACHLINE_SOURCE_CONTENT_DIR) / "scenes" / "Game_PlayScene.json",
                  content / "scenes" / "Game_PlayScene.json");
    return content;
}

TEST(LevelSources, TheCheckFailsOnASceneTheSourcesNoLongerGive) {
    TempDir dir;
    const fs::path content = sourcesCopy(dir);
    replaceIn(content / "levels" / "offroad" / "farm-road.json", "\"pick\": 170", "\"pick\": 171");
    CommandResult r = levelgen({"--check", content.string()});
    EXPECT_NE(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("run python3 tools/levelgen/levelgen.py"), std::string::npos) << r.out;
}

struct BadSourceCase {
    const char* file;  // under levels/
    const char* from;
    const char* to;
    const char* says;  // in what the generator prints
};

// A source the generator cannot use stops it with the file and the reason, and the committed
// scene is left as it was.
TEST(LevelSources, ABadSourceIsRefusedByNameAndTheSceneIsLeftAlone) {
    const BadSourceCase cases[] = {
        {"offroad/farm-road.json", "\"pick\":", "\"pik\":", "farm-road.json: missing pick"},
        {"offroad/farm-road.json", "\"hills\":", "\"hils\":", "farm-road.json: unknown field hils"},
        {"buses/coach.json", "\"cameraView\":", "\"camraView\":", "coach.json: unknown field camraView"},
        {"parking/slalom.json", "\"bay\": [", "\"bay\": [,", "slalom.json: Expecting value"},
        {"levels.json", "\"slalom\"", "\"slalom\", \"nowhere\"", "lists parking \"nowhere\" but"},
    };
    for (const BadSourceCase& c : cases) {
        SCOPED_TRACE(c.says);
        TempDir dir;
        const fs::path content = sourcesCopy(dir);
        const std::string before = slurp(content / "scenes" / "Game_PlayScene.json");
        replaceIn(content / "levels" / c.file, c.from, c.to);
        CommandResult r = levelgen({content.string()});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_EQ((r.out + r.err).find("Traceback"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(content / "scenes" / "Game_PlayScene.json"), before);
    }
}

// A sixth off-road level (the farm road again, with a time limit of its own) and a fourth bus (the
// shuttle again, renamed, with its own camera view), and nothing else changed: the level choice,
// the results screen's Next and the autopilot all find them.
TEST(LevelSources, ALevelAndABusAddedInContentAloneArePlayable) {
    log::setEcho(false);
    const LevelChoices before = contentChoices(ModeSelected::OffroadWorld);
    TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(COACHLINE_SOURCE_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path levels = content / "levels";
    fs::copy_file(levels / "offroad" / "farm-road.json", levels / "offroad" / "farm-road-late.json");
    replaceIn(levels / "offroad" / "farm-road-late.json", "\"timeLimit\": 280", "\"timeLimit\": 300");
    fs::copy_file(levels / "buses" / "shuttle.json", levels / "buses" / "shuttle-late.json");
    replaceIn(levels / "buses" / "shuttle-late.json", "\"name\": \"Shuttle\"", "\"name\": \"ShuttleLate\"");
    replaceIn(levels / "levels.json", "\"ridge-road\"", "\"ridge-road\", \"farm-road-late\"");
    replaceIn(levels / "levels.json", "\"articulated\"", "\"articulated\", \"shuttle-late\"");
    CommandResult made = levelgen({content.string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;

    const LevelChoices after = contentChoices(ModeSelected::OffroadWorld, content);
    EXPECT_EQ(after.levels, before.levels + 1);
    EXPECT_EQ(after.buses, before.buses + 1);
    const int level = after.levels - 1, bus = after.buses - 1;
    {
        ContentLibrary lib(content, gameTypes());
        EXPECT_EQ(checkLevelChoice(lib, ModeSelected::OffroadWorld, level, bus), std::nullopt);
    }

    // Next after what used to be the last level plays the new one; after the new one, the menu.
    {
        ResultsGame g({.levelIndex = level - 1, .unlocked = level - 1}, content.string());
        g.waitForPanel();
        ASSERT_EQ(g.press(paths::next), PressOutcome::Pressed);
        g.driver.runFor(1.1);
        EXPECT_EQ(g.store().ReadInt("LevelIndex"), level);
        EXPECT_EQ(g.playLoads, 1);
        EXPECT_EQ(g.menuLoads, 0);
    }
    {
        ResultsGame g({.levelIndex = level, .unlocked = level}, content.string());
        g.waitForPanel();
        ASSERT_EQ(g.press(paths::next), PressOutcome::Pressed);
        g.driver.runFor(1.1);
        EXPECT_EQ(g.playLoads, 0);
        EXPECT_EQ(g.menuLoads, 1);
    }

    // The new level with the new bus is won, against the level's own clock.
    TempDir data;
    AutoplayOptions o;
    o.mode = ModeSelected::OffroadWorld;
    o.level = level;
    o.bus = bus;
    o.dataDir = data.path();
    o.contentDir = content;
    o.offline = true;
    AutoplayResult r = runAutoplay(o);
    EXPECT_TRUE(r.completed()) << resultLine(o, r);
    EXPECT_EQ(r.stopsReached, 2) << resultLine(o, r);
    EXPECT_FLOAT_EQ(r.timeLimit, 300.0f);
}

}  // namespace
}  // namespace cl::test
