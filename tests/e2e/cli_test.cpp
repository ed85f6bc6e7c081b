// The command line as players and support use it.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/save/SaveStore.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

// The help text is checked for the option names and the version for its "coachline " prefix, so
// neither the wording nor the version number is fixed here.
TEST(CommandLine, HelpListsTheOptionsAndVersionPrintsOneLine) {
    CommandResult help = runCoachline({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--help", "--version", "--data-dir", "--log-level", "save"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    CommandResult version = runCoachline({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("coachline ", 0), 0u);
}

TEST(CommandLine, BadOptionsAndValuesGetOneLineAndExitCodeTwo) {
    // The first list names its type because the loop needs one element to deduce the others from;
    // bare braces throughout would not compile.
    for (std::vector<std::string> args : {std::vector<std::string>{"--no-such-option"},
                                          {"--log-level", "loud"},
                                          {"save", "frobnicate"},
                                          // an unset variable is not a way to ask for the default
                                          {"--data-dir", "", "save", "dump"},
                                          {"autoplay", "--data-dir", ""},
                                          {"script", "s.txt", "--data-dir", ""},
                                          {"--content", "", "check-content"},
                                          {"check-content", "--content", ""},
                                          {"screenshot", "--scene", "Main_MenuScene", "--out", "x.png", "--drag", "up:3,4"},
                                          {"screenshot", "--scene", "Main_MenuScene", "--out", "x.png", "--drag", "left:3"},
                                          // the message quotes the value: escaped, it stays one line
                                          {"--log-level", "\x1b[2J\nloud"}}) {
        CommandResult r = runCoachline(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        // Exactly one newline means that the message is a single finished line, even for the last
        // case, whose value contains a newline itself.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("coachline: ", 0), 0u) << r.err;
        // A raw escape byte would be carried out by the terminal instead of shown.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
}

TEST(CommandLine, SaveDumpOfAFreshFolderPrintsNothing) {
    TempDir dir;
    // Nothing here creates the folder. Having no save yet counts as an empty one, not as an error.
    CommandResult r = runCoachline({"--data-dir", (dir / "fresh").string(), "save", "dump"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(CommandLine, SaveDumpGetAndResetShowWhatTheGameStored) {
    TempDir dir;
    {
        // The block ends the store's life before the commands open the same folder.
        SaveStore store(dir.path());
        store.WriteInt("TotalEarning", 450);
        store.WriteFloat("MusicVolume", 0.5f);
        // The tab in this value is deliberate: dump separates its columns with tabs, so it has to
        // print this one as \t to keep the line at three columns.
        store.WriteString("UserInput", "Sam\tthe driver");
        store.WriteString("GameOver", "LevelComplete");
    }
    const std::string d = dir.path().string();
    CommandResult dump = runCoachline({"--data-dir", d, "save", "dump"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    // The lines come out sorted by key, not in the order written: TotalEarning was stored first
    // and is printed third.
    EXPECT_EQ(dump.out,
              "GameOver\tstring\tLevelComplete\n"
              "MusicVolume\tfloat\t0.5\n"
              "TotalEarning\tint\t450\n"
              "UserInput\tstring\tSam\\tthe driver\n");

    // get prints the bare value, without key or type. An unknown key gives exit code 1, apart from
    // the 2 used for bad options.
    CommandResult get = runCoachline({"--data-dir", d, "save", "get", "TotalEarning"});
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.out, "450\n");
    EXPECT_EQ(runCoachline({"--data-dir", d, "save", "get", "Nope"}).exitCode, 1);

    // The second argument is what the command reads as its input. Answering "no" must leave the
    // data in place, which the next dump confirms; --yes needs no answer.
    CommandResult refused = runCoachline({"--data-dir", d, "save", "reset"}, "no\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(runCoachline({"--data-dir", d, "save", "dump"}).out, "");
    CommandResult done = runCoachline({"--data-dir", d, "save", "reset", "--yes"});
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(runCoachline({"--data-dir", d, "save", "dump"}).out, "");
}

TEST(CommandLine, CheckContentPassesOnTheGameAndNamesEachProblemElsewhere) {
    CommandResult ok = runCoachline({"check-content"});
    EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;
    EXPECT_NE(ok.out.find(": 0 problems"), std::string::npos) << ok.out;

    TempDir bad;
    std::filesystem::create_directories(bad / "scenes");
    writeFile(bad / "build.json", R"({"scenes": ["Broken"]})");
    writeFile(bad / "scenes" / "Broken.json", R"({"objects": [
        {"name": "A", "components": [{"type": "NoSuchController"}]},
        {"name": "B", "components": [{"type": "AudioSource"}], "children": []},
        {"name": "Button", "components": [{"type": "AnalyticsCall", "Nope": "/Missing"}]},
        {"name": "C", "components": [{"type": "Evil\u001b[2J"}]}
    ]})");
    CommandResult r = runCoachline({"check-content", "--content", bad.path().string()});
    EXPECT_EQ(r.exitCode, 1);
    // A problem is named by file and by path within it, counted from 0: this is the first
    // component of object A.
    EXPECT_NE(r.out.find("scenes/Broken.json:/objects/0/components/0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("problems"), std::string::npos);
    // The files' texts are quoted escaped.
    EXPECT_NE(r.out.find("Evil\\x1b[2J"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace cl::test
