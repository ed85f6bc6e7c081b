#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace cl {
namespace {

TEST(Log, GameLinesAreWrittenExactlyToTheFileAndHistory) {
    test::TempDir dir;
    log::setEcho(false);
    log::setLevel(LogLevel::Debug);
    log::setFile(dir / "coachline.log");
    log::line("Start Engine : A");
    log::warn("something odd");
    log::setFile({});
    log::setEcho(true);
    log::setLevel(LogLevel::Info);
    EXPECT_EQ(test::readFile(dir / "coachline.log"), "Start Engine : A\nwarning: something odd\n");
    EXPECT_TRUE(log::contains("Start Engine : A"));
}

// The log keeps the latest lines, in two files of at most the cap each: the current one and the
// one before it. Nothing between them is lost or split, and older lines beyond them are dropped.
TEST(Log, TheFileIsRotatedAtItsCapKeepingOneOlderFile) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "coachline.log";
    const std::filesystem::path older = dir / "coachline.log.1";
    const std::string earlier(1500, 'x');
    test::writeFile(file, earlier + "\n");  // an earlier run's log, already over the cap
    log::setEcho(false);
    log::setFile(file, 1000);
    EXPECT_EQ(test::readFile(older), earlier + "\n") << "an oversized log was not set aside";

    std::vector<std::string> written;
    for (int i = 0; i < 60; ++i) {
        written.push_back("line " + std::to_string(i) + " " + std::string(90, static_cast<char>('a' + i % 26)));
        log::info(written.back());
    }
    std::string current = test::readFile(file), previous = test::readFile(older);
    EXPECT_LE(current.size(), 1000u);
    EXPECT_LE(previous.size(), 1000u);
    std::string tail;
    for (std::size_t i = written.size(); i-- > 0 && tail.size() < previous.size() + current.size();)
        tail = written[i] + "\n" + tail;
    EXPECT_EQ(previous + current, tail) << "the two files are not the latest lines, whole and in order";
    EXPECT_GT(tail.size(), 1000u);

    const std::string longLine(2500, 'L');  // longer than the cap: written whole, in a file of its own
    log::info(longLine);
    log::info("after");
    log::setFile({});
    log::setEcho(true);
    EXPECT_EQ(test::readFile(older), longLine + "\n");
    EXPECT_EQ(test::readFile(file), "after\n");
}

// The game's diagnostic lines ("Start Engine : A", "Passenger : 2", bare numbers) are written
// only at debug; at the usual level the file and stderr get the notices and problems alone.
TEST(Log, DiagnosticLinesAreWrittenOnlyAtDebug) {
    test::TempDir dir;
    log::setEcho(false);
    log::clearRecent();
    log::setFile(dir / "coachline.log");
    log::line("Passenger : 2");
    log::line("203");
    log::info("screenshot saved");
    log::debug("a detail");
    log::setFile({});
    log::setEcho(true);
    EXPECT_EQ(test::readFile(dir / "coachline.log"), "screenshot saved\n");
    EXPECT_TRUE(log::contains("Passenger : 2")) << "still asked for by tests and scripts";

    log::setLevel(LogLevel::Off);
    log::clearRecent();
    log::error("nothing at all");
    log::setLevel(LogLevel::Info);
    EXPECT_FALSE(log::contains("nothing at all"));
}

}  // namespace
}  // namespace cl
