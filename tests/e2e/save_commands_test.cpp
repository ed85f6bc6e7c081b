// The commands around the saved state, through the real binary: a disk that refuses the final
// save, a second writer on the same data folder, and readers that must change nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

#include "platform/save/SaveStore.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(COACHLINE_TEST_SCRIPTS_DIR).parent_path() / "fixtures" / "script";

std::map<std::string, std::string> folderFiles(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readFile(e.path());
    return out;
}

void saveSome(const fs::path& dir) {
    SaveStore store(dir);
    store.WriteInt("TotalEarning", 450);
    store.WriteString("UserInput", "Sam");
    ASSERT_TRUE(store.Flush());
    store.WriteInt("TotalEarning", 900);  // a second save, so that save.bak exists
}

TEST(SaveCommands, EveryCommandThatSavesSaysSoAndFailsWhenItsLastSaveFailed) {
    TempDir dir;
    writeFile(dir / "s.txt", "level offroad 2\nload Game_PlayScene\nframes 5\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    };
    const std::string data = (dir / "data").string();
    const Case cases[] = {
        {"autoplay", {"autoplay", "--mode", "offroad", "--level", "0", "--data-dir", data},
         "coachline: the progress could not be saved: "},
        {"script", {"script", (dir / "s.txt").string(), "--data-dir", data},
         "coachline: the saved state could not be written: "},
        {"save reset", {"--data-dir", data, "save", "reset", "--yes"}, "coachline: could not write the cleared save file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        saveSome(data);
        auto before = folderFiles(data);
        CommandResult r = runCoachlineOnAFullDisk(c.args, 40);  // less than even an empty save file
        EXPECT_NE(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(fs::path(data) / "save.txt"), before["save.txt"]) << "the good save was touched";

        // The same command with room to save succeeds.
        CommandResult ok = runCoachline(c.args);
        EXPECT_EQ(ok.exitCode, 0) << ok.err;
        EXPECT_EQ(ok.err.find("could not"), std::string::npos) << ok.err;
    }
}

// While a game holds the data folder, a second writer stops at once with one line and exit
// code 2, and leaves the files alone; dump and get still read.
TEST(SaveCommands, ASecondWriterOnTheSameDataFolderStopsAndReadersStillRead) {
    TempDir dir;
    saveSome(dir.path());
    const std::string d = dir.path().string();
    auto before = folderFiles(dir.path());
    {
        int held = ::open((dir / "coachline.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        before = folderFiles(dir.path());
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"--data-dir", d, "save", "reset", "--yes"},
                 {"autoplay", "--data-dir", d},
                 {"script", (dir / "none.txt").string(), "--data-dir", d}}) {
            SCOPED_TRACE(args[0] + " " + args[1]);
            CommandResult r = runCoachline(args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, "coachline: another coachline is already using the data folder " + d + "; close it first\n");
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(folderFiles(dir.path()), before);
        CommandResult get = runCoachline({"--data-dir", d, "save", "get", "TotalEarning"});
        EXPECT_EQ(get.exitCode, 0) << get.err;
        EXPECT_EQ(get.out, "900\n");
        EXPECT_EQ(runCoachline({"--data-dir", d, "save", "dump"}).exitCode, 0);
        ::close(held);
    }
    CommandResult reset = runCoachline({"--data-dir", d, "save", "reset", "--yes"});
    EXPECT_EQ(reset.exitCode, 0) << reset.err;
}

// dump and get read what the game would load (the backup, when save.txt is damaged), say what
// was wrong, and change nothing: no file set aside, no save written, no folder or log made.
TEST(SaveCommands, DumpAndGetReportADamagedSaveAndChangeNothing) {
    TempDir dir;
    saveSome(dir.path());
    {
        SaveStore store(dir.path());
        store.WriteInt("TotalEarning", 1200);
    }
    std::string good = readFile(dir / "save.txt");
    writeFile(dir / "save.txt", good.substr(0, good.size() - 5));
    const auto before = folderFiles(dir.path());
    const std::string d = dir.path().string();

    CommandResult dump = runCoachline({"--data-dir", d, "save", "dump"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out, "TotalEarning\tint\t900\nUserInput\tstring\tSam\n");
    EXPECT_NE(dump.err.find("is damaged"), std::string::npos) << dump.err;
    EXPECT_NE(dump.err.find("loaded the backup"), std::string::npos) << dump.err;
    CommandResult get = runCoachline({"--data-dir", d, "save", "get", "TotalEarning"});
    EXPECT_EQ(get.out, "900\n");
    EXPECT_EQ(folderFiles(dir.path()), before);

    const fs::path missing = dir / "not-yet";
    EXPECT_EQ(runCoachline({"--data-dir", missing.string(), "save", "dump"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace cl::test
