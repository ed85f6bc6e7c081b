// The game as `cmake --install` lays it out, run from a folder that has nothing to do with it.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

namespace fs = std::filesystem;

// Installs the build into a temporary prefix and runs the real program as a child process, judging
// it by exit code, stdout and stderr. One test plays a level from an unrelated working folder to
// see which content folder is picked; the other takes the content away and expects a short
// refusal. The id names the desktop entry, icons and metainfo file looked for under share/.
const std::string kAppId = "org.coachline.Coachline";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Install, TheInstalledGameFindsItsOwnContentFromAnyFolder) {
    TempDir prefix("coachline-prefix"), elsewhere("coachline-elsewhere");
    CommandResult install = runProgram(COACHLINE_CMAKE, {"--install", COACHLINE_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    const fs::path content = prefix / "share/coachline/content";
    for (const fs::path& file : {prefix / "bin/coachline", content / "scenes/Game_PlayScene.json",
                                 prefix / ("share/applications/" + kAppId + ".desktop"),
                                 prefix / ("share/icons/hicolor/256x256/apps/" + kAppId + ".png"),
                                 prefix / ("share/icons/hicolor/16x16/apps/" + kAppId + ".png"),
                                 prefix / ("share/metainfo/" + kAppId + ".metainfo.xml")})
        EXPECT_TRUE(fs::is_regular_file(file)) << file << " is not installed";

    // Through a link in a folder of its own, as a player's ~/bin might hold it.
    const fs::path program = prefix / "bin/coachline", link = elsewhere / "coachline";
    // The link's folder has no share/ near it, so content is found only if the program follows the
    // link to its real place.
    fs::create_symlink(program, link);
    const std::string cwd = elsewhere.path().string();

    CommandResult version = runProgram(program, {"--version"}, "", cwd);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_TRUE(has(version.out, "coachline " COACHLINE_VERSION)) << version.out;

    CommandResult help = runProgram(link, {"--help"}, "", cwd);
    EXPECT_TRUE(has(help.out, content.string())) << "the default content folder shown:\n" << help.out;

    // Each case pairs a program and its leading options with the content folder its log must name.
    struct Case {
        fs::path program;
        std::vector<std::string> args;
        fs::path used;
    } cases[] = {
        {program, {}, content},
        {link, {}, content},
        {program, {"--content", COACHLINE_SOURCE_CONTENT_DIR}, COACHLINE_SOURCE_CONTENT_DIR},
        // The build tree's own program keeps to the sources' content, wherever it is run from.
        {COACHLINE_BINARY, {}, COACHLINE_SOURCE_CONTENT_DIR},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The case's own arguments come first, which puts --content ahead of the autoplay command.
        for (const char* a : {"--log-level", "debug", "autoplay", "--mode", "offroad", "--level", "0"}) args.push_back(a);
        CommandResult r = runProgram(c.program, args, "", cwd);
        EXPECT_EQ(r.exitCode, 0) << c.program << "\n" << r.out << r.err;
        EXPECT_TRUE(has(r.out, "result: outcome=LevelComplete mode=offroad level=0")) << r.out;
        // The closing newline makes the match cover the whole path, so a longer path that merely
        // begins the same way fails.
        EXPECT_TRUE(has(r.err, "content folder: " + c.used.string() + "\n")) << c.program << " used\n" << r.err;
    }
    // The one entry allowed is the link made above.
    auto entries = fs::directory_iterator(elsewhere.path());
    EXPECT_EQ(std::distance(fs::begin(entries), fs::end(entries)), 1) << "nothing is written in the working folder";
}

// Copies the bare program into an empty prefix, so its default content folder, worked out as
// ../share/coachline/content from bin/, does not exist. Folders given with --content are refused
// too, whether the path is absent or, as with the program's own path, names a file.
TEST(Install, AMissingContentFolderIsOneLineAndExitTwo) {
    // The program alone, copied out of the build tree without its share/ beside it.
    TempDir prefix("coachline-prefix");
    fs::create_directories(prefix / "bin");
    const fs::path program = prefix / "bin/coachline";
    fs::copy_file(COACHLINE_BINARY, program);
    const std::string expected = (prefix / "share/coachline/content").string();

    // The text is matched as the start of stderr, so the check-content case can leave out the
    // install hint that follows the path.
    struct Case {
        fs::path program;
        std::vector<std::string> args;
        std::string said;  // the line on stderr
    } cases[] = {
        {program, {"autoplay", "--mode", "offroad", "--level", "0"},
         "coachline: the game's content is not at " + expected +
             " (install the game with cmake --install, or give the folder with --content DIR)\n"},
        {program, {"check-content"}, "coachline: the game's content is not at " + expected},
        {COACHLINE_BINARY, {"--content", (prefix / "nowhere").string(), "autoplay", "--mode", "offroad"},
         "coachline: no content folder at " + (prefix / "nowhere").string() + "\n"},
        {COACHLINE_BINARY, {"--content", program.string(), "script", "any.txt"},
         "coachline: no content folder at " + program.string() + "\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = runProgram(c.program, c.args, "", prefix.path().string());
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << r.err;
        // A single newline rules out log lines or a second message after the expected one.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }

    // Saves live in the data folder alone: they are still read without the content.
    TempDir data;
    // The data folder is new and empty, so this also shows that dumping with no save made yet
    // exits with 0.
    CommandResult dump = runProgram(program, {"--data-dir", data.path(), "save", "dump"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
}

}  // namespace
}  // namespace cl::test
