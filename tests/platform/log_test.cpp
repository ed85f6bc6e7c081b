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
