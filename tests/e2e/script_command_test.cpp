// `coachline script` through the real binary: exit codes, what it prints, where it plays; and
// every script under tests/scripts played the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/save/SaveStore.h"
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

// Sets an environment variable for the programs this test starts, and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ScriptCommand, WithoutADataDirItPlaysInAFreshFolderAndRemovesIt) {
    TempDir dir;
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "home");
    ScopedEnv tmp("TMPDIR", (dir / "tmp").string());
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "home").string());
    // A player's saved coins must neither be seen nor changed.
    {
        SaveStore store(dir / "home" / "coachline");
        store.WriteInt("TotalEarning", 450);
    }
    const std::string before = readFile(dir / "home" / "coachline" / "save.txt");
    writeFile(dir / "s.txt", "load ScriptTest\npress /Canvas/Go\nexpect event level_pause_0\nwait 3\n");
    CommandResult r = runCoachline({"--content", kFixture.string(), "script", (dir / "s.txt").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
    EXPECT_EQ(readFile(dir / "home" / "coachline" / "save.txt"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "home" / "coachline" / "events.jsonl"));

    // With --data-dir, it plays there and leaves what it saved.
    const std::string data = (dir / "qa").string();
    CommandResult kept = runCoachline(
        {"--content", kFixture.string(), "script", (dir / "s.txt").string(), "--data-dir", data});
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / "events.jsonl"));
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
