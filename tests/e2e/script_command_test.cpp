// `coachline script` through the real binary: exit codes, what it prints, where it plays; and
// every script under tests/scripts played the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

#include "support/PlayerFolder.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

const std::filesystem::path kScripts = COACHLINE_TEST_SCRIPTS_DIR;
const std::filesystem::path kFixture = kScripts.parent_path() / "fixtures" / "script";

int countLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(ScriptCommand, APassingScriptPrintsOneLineAndExitsZero) {
    TempDir dir;
    writeFile(dir / "ok.txt", "# the fixture's first scene\nload ScriptTest\n\npress /Canvas/Go\n"
                              "expect text /Canvas/Status Go pressed\nexpect event level_pause_0\n");
    CommandResult r = runCoachline({"--content", kFixture.string(), "script", (dir / "ok.txt").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "script: 4 lines, 2 checks passed\n");
}

TEST(ScriptCommand, AWrongExpectationNamesItsFileAndLineAndExitsOne) {
    TempDir dir;
    const std::string file = (dir / "wrong.txt").string();
    writeFile(file, "load ScriptTest\nframes 2\n# a comment\nexpect text /Canvas/Title Level 9\nexpect scene ScriptTest\n");
    CommandResult r = runCoachline({"script", file, "--content", kFixture.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(file + ":4: expect text /Canvas/Title Level 9: expected text 'Level 9', found 'Level 1'\n"),
              std::string::npos)
        << r.err;
}

// A restart ends the running game, keeps what it saved, and the script goes on in the next one.
TEST(ScriptCommand, ARestartKeepsTheSavedStateButNotTheRunningGame) {
    TempDir dir;
    const std::string file = (dir / "restart.txt").string();
    writeFile(file, "level city 1\nload ScriptTest\nexpect shown /Canvas/Go\nrestart\n"
                    "expect key CityModeLevelIndex 1\nexpect shown /Canvas/Go\n");
    CommandResult r = runCoachline({"script", file, "--content", kFixture.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, file + ":6: expect shown /Canvas/Go: no object at /Canvas/Go\n");
}

TEST(ScriptCommand, BadLinesAreListedWithExitTwoBeforeAnythingRuns) {
    TempDir dir;
    const std::string file = (dir / "bad.txt").string();
    // Were it run, the press would send an event into the data folder.
    writeFile(file, "load ScriptTest\npress /Canvas/Go\nwait soon\nexpect ads banner 7 1\n");
    const std::string data = (dir / "data").string();
    CommandResult r = runCoachline({"--content", kFixture.string(), "--data-dir", data, "script", file});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, file + ":3: bad number for seconds: 'soon'\n" + file + ":4: banner slot 7 is outside 0..3\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data) / "events.jsonl"));

    CommandResult missing = runCoachline({"script", (dir / "nope.txt").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(countLines(missing.err), 1) << missing.err;
}

TEST(ScriptCommand, WithoutADataDirItPlaysInAFreshFolderAndRemovesIt) {
    PlayerFolder dir;  // a player's saved coins must neither be seen nor changed
    writeFile(dir / "s.txt", "load ScriptTest\npress /Canvas/Go\nexpect event level_pause_0\nwait 3\n");
    CommandResult r = runCoachline({"--content", kFixture.string(), "script", (dir / "s.txt").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(dir.tempEmpty());
    EXPECT_TRUE(dir.savesUntouched());
    EXPECT_FALSE(std::filesystem::exists(dir.saves() / "events.jsonl"));

    // With --data-dir, it plays there and leaves what it saved.
    const std::string data = (dir / "qa").string();
    CommandResult kept = runCoachline(
        {"--content", kFixture.string(), "script", (dir / "s.txt").string(), "--data-dir", data});
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / "events.jsonl"));
}

// Whatever the name leads to, the command reads no further than it should and never aborts.
TEST(ScriptCommand, AnythingButAReadableScriptGetsOneLineAndExitTwo) {
    TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    writeFile(dir / "huge.txt", std::string(5u << 20, '#'));  // all comment, but no script is that big
    struct Case {
        std::string file;
        const char* reason;
    } cases[] = {
        {(dir / "folder").string(), "is a folder, not a file"},
        {(dir / "pipe").string(), "is a pipe, not a file"},
        {"/dev/zero", "is a device, not a file"},
        {"/proc/self/mem", "Input/output error"},
        {(dir / "huge.txt").string(), "is larger than 4 MB"},
        {(dir / "nope.txt").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        CommandResult r = runCoachline({"script", c.file});
        EXPECT_EQ(r.exitCode, 2) << c.file << ": " << r.err;
        EXPECT_EQ(r.err, "coachline: cannot read script " + c.file + ": " + c.reason + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(ScriptCommand, TextEchoedFromTheScriptOrItsNameCannotDriveTheTerminal) {
    TempDir dir;
    const std::string bad = (dir / "bad\x1b[2J.txt").string();
    writeFile(bad, "frames 1\nfoo\x1b]0;owned\x07\n");
    CommandResult parsed = runCoachline({"script", bad});
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_EQ(parsed.err, (dir / "bad\\x1b[2J.txt").string() + ":2: unknown command 'foo\\x1b]0;owned\\x07'\n");

    // A failed check quotes both the script and what the game shows.
    const std::string wrong = (dir / "wrong.txt").string();
    writeFile(wrong, "load ScriptTest\nframes 2\nexpect text /Canvas/Title \x1b[31mLevel 1\n");
    CommandResult failed = runCoachline({"--content", kFixture.string(), "script", wrong});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("expected text '\\x1b[31mLevel 1', found 'Level 1'"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.find('\x1b'), std::string::npos);

    CommandResult missing = runCoachline({"script", (dir / "gone\r.txt").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("gone\\r.txt: No such file"), std::string::npos) << missing.err;
}

// --- every script in tests/scripts --------------------------------------------------------------

// A script may name the content it plays on its first line, relative to its own folder:
// "# content: ../fixtures/script". Without that it plays the game's own content.
std::vector<std::string> scriptArgs(const std::filesystem::path& script) {
    std::ifstream in(script);
    std::string first;
    std::getline(in, first);
    const std::string tag = "# content:";
    std::vector<std::string> args;
    if (first.rfind(tag, 0) == 0) {
        std::string dir = first.substr(tag.size());
        dir.erase(0, dir.find_first_not_of(" \t"));
        dir.erase(dir.find_last_not_of(" \t\r") + 1);
        args = {"--content", (script.parent_path() / dir).lexically_normal().string()};
    }
    args.push_back("script");
    args.push_back(script.string());
    return args;
}

std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kScripts, ec))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One test over the folder, read when it runs: a script added there is played without a rebuild.
TEST(ScriptCommand, EveryScriptInTheScriptsFolderPassesThroughTheBinary) {
    std::vector<std::string> names = scriptNames();
    ASSERT_FALSE(names.empty()) << "no scripts in " << kScripts;
    for (const std::string& name : names) {
        CommandResult r = runCoachline(scriptArgs(kScripts / (name + ".txt")));
        EXPECT_EQ(r.exitCode, 0) << name << ".txt:\n" << r.err;
        EXPECT_EQ(r.out.rfind("script: ", 0), 0u) << name << ".txt: " << r.out;
    }
}

}  // namespace
}  // namespace cl::test
