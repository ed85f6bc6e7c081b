// The event-recording answer across starts of the game: asked once, kept, and --offline still wins.
#include <gtest/gtest.h>

#include <fstream>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

// Counts the lines that hold something. A file that does not exist cannot be read and counts as 0.
int lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += !line.empty();
    return n;
}

TEST(Consent, TheAnswerIsAskedOnceAndKeptAcrossStartsAndOfflineStillRecordsNothing) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    // The first start waits for the dialog and presses Allow. Nothing is recorded yet at that
    // point: answering is not itself an event.
    writeFile(dir / "first.txt",
              "load SplashScene\nwait 0.5\nframes 1\nexpect shown /ConsentCanvas/ConsentDialog\n"
              "press /ConsentCanvas/ConsentDialog/Card/Allow\nexpect recorded 0\n");
    // This runs as a new start on the same data folder, so the dialog can stay hidden only if the
    // answer was kept. Showing the menu then records main_menu.
    writeFile(dir / "later.txt",
              "load Main_MenuScene\nframes 2\nexpect hidden /ConsentCanvas/ConsentDialog\nexpect event main_menu\n");
    CommandResult first = runCoachline({"--data-dir", data, "script", (dir / "first.txt").string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    CommandResult later = runCoachline({"--data-dir", data, "script", (dir / "later.txt").string()});
    ASSERT_EQ(later.exitCode, 0) << later.err;
    const auto events = std::filesystem::path(data) / "events.jsonl";
    EXPECT_EQ(lines(events), 1);

    // The one recorded event is left from the start before. The menu is shown again, but with
    // --offline the count stays at 1, as does the number of lines in the file.
    writeFile(dir / "offline.txt", "load Main_MenuScene\nframes 2\nexpect hidden /ConsentCanvas/ConsentDialog\nexpect recorded 1\n");
    CommandResult offline = runCoachline({"--data-dir", data, "script", (dir / "offline.txt").string(), "--offline"});
    EXPECT_EQ(offline.exitCode, 0) << offline.err;
    EXPECT_EQ(lines(events), 1);
}

TEST(Consent, ShareCommandPrintsTheTitleAndTheText) {
    CommandResult r = runCoachline({"share"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Coachline\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Get it at https://coachline.example.org\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace cl::test
