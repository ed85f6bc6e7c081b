// The free-coins button on the real menu: rewarded videos pay 1000 each, the third press starts a
// day's cooldown stamped in one fixed number format, and the stamp decides the button at the next
// menu start.
#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include "MenuGame.h"
#include "platform/ui/Controls.h"

namespace cl::test {
namespace {

const char* freeCoins = "/Canvas/MainMenuPanel/FreeCoins";
constexpr double kNoon = 1772366400.0;  // 2026-03-01T12:00:00Z

bool interactable(MenuGame& g) { return g.find(freeCoins).getComponent<Button>()->interactable; }

TEST(FreeCoins, TwoVideosWatchedAndOneClosedEarlyPay2000AndTheThirdPressStartsTheCooldown) {
    MenuGame g({.clock = WallTime{kNoon, 0}});
    ASSERT_TRUE(interactable(g));
    g.driver.runFor(1.1);  // the house videos load
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        ASSERT_EQ(g.press(freeCoins), PressOutcome::Pressed);
        ASSERT_EQ(g.house().overlay(), AdOverlay::Rewarded);
        if (press == 3) {
            // Disabled at once, before the video ends, and the stamp is on disk already.
            EXPECT_FALSE(interactable(g));
            auto stamp = parseTimestamp(g.store().ReadString("LastPressedTime"));
            ASSERT_TRUE(stamp);
            EXPECT_NEAR(*stamp, g.clock().unixNow(), 0.01);
            g.driver.runFor(3.0);
            g.house().close();  // closed early: no reward
        }
        g.driver.runFor(g.house().settings().rewardedSeconds + 0.2);
    }
    EXPECT_EQ(g.store().ReadInt("TotalEarning"), 2000);
    EXPECT_EQ(g.ads().rewardedRequests, 3);
    g.driver.step(1);
    EXPECT_EQ(g.text(menu::coins), "$2000");
}

TEST(FreeCoins, TheCounterStartsAgainWithEveryLoadOfTheMenu) {
    MenuGame g({.clock = WallTime{kNoon, 0}});
    g.press(freeCoins);
    g.press(freeCoins);
    g.engine.scenes().load("Main_MenuScene");
    g.driver.step(2);
    g.press(freeCoins);
    g.press(freeCoins);
    EXPECT_TRUE(interactable(g));
    EXPECT_FALSE(g.store().Contains("LastPressedTime"));
    g.press(freeCoins);
    EXPECT_FALSE(interactable(g));
}

TEST(FreeCoins, TheStampDecidesTheButtonAtMenuStartAndAnUnreadableOneLeavesItAsPlaced) {
    struct Case {
        const char* name;
        std::string stamp;
        bool interactable;
        bool logged;
    } cases[] = {
        {"exactly a day ago", formatTimestamp(kNoon - 86400.0), true, false},
        {"half a second short of a day", formatTimestamp(kNoon - 86399.5), false, false},
        {"an hour ago", formatTimestamp(kNoon - 3600.0), false, false},
        // The clock was set back: the stamp lies ahead, and the cooldown runs a day from it.
        {"two hours ahead", formatTimestamp(kNoon + 7200.0), false, false},
        {"written with a decimal comma", "1772280000,5", true, true},
        {"not a number", "yesterday", true, true},
        {"empty", "", true, true},
        {"not finite", "nan", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuGame g({.texts = {{"LastPressedTime", c.stamp}}, .clock = WallTime{kNoon, 0}});
        EXPECT_EQ(interactable(g), c.interactable);
        EXPECT_EQ(log::contains("not a time stamp"), c.logged);
    }
    // The stamp ahead of the clock: still off a day after the clock passes it, on a day after it.
    MenuGame g({.texts = {{"LastPressedTime", formatTimestamp(kNoon + 7200.0)}}, .clock = WallTime{kNoon, 0}});
    g.clock().set({kNoon + 7200.0 + 86399.0, 0});
    g.engine.scenes().load("Main_MenuScene");
    g.driver.step(2);
    EXPECT_FALSE(interactable(g));
    g.clock().set({kNoon + 7200.0 + 86400.0, 0});
    g.engine.scenes().load("Main_MenuScene");
    g.driver.step(2);
    EXPECT_TRUE(interactable(g));
}

// A device language that writes "1.234,5" must not change the stamp, nor stop it reading back.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(FreeCoins, TheStampKeepsOneFormatWhateverTheDevicesLanguage) {
    std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    std::ostringstream check;
    check << 1234.5;
    ASSERT_EQ(check.str(), "1.234,5");  // the language is in force
    std::string written;
    {
        MenuGame g({.clock = WallTime{kNoon + 0.25, 0}});
        for (int i = 0; i < 3; ++i) g.press(freeCoins);
        written = g.store().ReadString("LastPressedTime");
        g.clock().advance(86400.0);
        g.engine.scenes().load("Main_MenuScene");
        g.driver.step(2);
        EXPECT_TRUE(interactable(g));
    }
    std::locale::global(before);
    EXPECT_EQ(written.find_first_not_of("0123456789."), std::string::npos) << written;
    auto stamp = parseTimestamp(written);
    ASSERT_TRUE(stamp);
    EXPECT_NEAR(*stamp, kNoon + 0.25, 0.1);
}

}  // namespace
}  // namespace cl::test
