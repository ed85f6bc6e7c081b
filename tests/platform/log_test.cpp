#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace cl {
namespace {

TEST(Log, GameLinesAreWrittenExactlyToTheFileAndHistory) {
    test::TempDir dir;
    log::setEcho(false);
    log::setFile(dir / "coachline.log");
    log::line("Start Engine : A");
    log::warn("something odd");
    log::setFile({});
    log::setEcho(true);
    EXPECT_EQ(test::readFile(dir / "coachline.log"), "Start Engine : A\nwarning: something odd\n");
    EXPECT_TRUE(log::contains("Start Engine : A"));
}

}  // namespace
}  // namespace cl
