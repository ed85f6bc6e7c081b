// The daily-rewards calendar on the real menu, with the device clock set by the test: a fresh
// install, a claim and its countdown, the 24 h and 48 h boundaries, the streak, the calendar
// that outlives its menu scene, and the tally.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "frontend/DailyRewardsInterface.h"
#include "platform/ui/Controls.h"

namespace cl::test {
namespace {

const std::string window = "/DailyRewards/Window";
const std::string wcard = "/DailyRewards/Window/Card";
constexpr double kNoon = 1772366400.0;  // 2026-03-01T12:00:00Z
constexpr double kHour = 3600.0;

struct Calendar {
    explicit Calendar(MenuOptions o = {}) : g(withCalendar(std::move(o))) {}
    static MenuOptions withCalendar(MenuOptions o) {
        o.calendar = true;
        if (!o.clock) o.clock = WallTime{kNoon, 60};
        return o;
    }
    DailyRewardsInterface& ui() { return *g.find("/DailyRewards").getComponent<DailyRewardsInterface>(); }
    DailyRewards& core() { return *g.find("/DailyRewards").getComponent<DailyRewards>(); }
    // "AVAILABLE", "CLAIMED" or "UNAVAILABLE" for each day, as the list shows them.
    std::string states() {
        std::string out;
        for (const auto& e : ui().entries()) {
            std::string s = e->ClaimStatus_txt_->text;
            out += s == "AVAILABLE" ? 'A' : s == "CLAIMED" ? 'C' : 'U';
        }
        return out;
    }
    // The player is away for `seconds` and comes back.
    void away(double seconds) {
        g.clock().advance(seconds);
        g.clock().noteResume();
        g.driver.step(1);
    }
    void claim() {
        ASSERT_EQ(g.press(wcard + "/Claim"), PressOutcome::Pressed);
        g.press(wcard + "/RewardPanel/Box/OK");
    }
    MenuGame g;
};

TEST(DailyRewards, AFreshInstallOffersDayOneAndItsClaimPaysOpensTheProfileAndStartsTheCountdown) {
    Calendar c;
    ASSERT_TRUE(c.g.shown(window));
    EXPECT_EQ(c.states(), "AUUUUUU");
    EXPECT_EQ(c.g.text(wcard + "/TimeDue"), "You can claim your reward!");
    EXPECT_TRUE(c.g.shown(wcard + "/Claim"));
    EXPECT_FALSE(c.g.shown(wcard + "/Close"));
    EXPECT_EQ(c.g.text(wcard + "/List/Days/Day1/Day"), "Day 1");
    EXPECT_EQ(c.g.text(wcard + "/List/Days/Day1/Amount"), "100 coins");

    ASSERT_EQ(c.g.press(wcard + "/Claim"), PressOutcome::Pressed);
    EXPECT_TRUE(c.g.shown(wcard + "/RewardPanel"));
    EXPECT_EQ(c.g.text(wcard + "/RewardPanel/Box/Text"), "You got 100 coins!");
    EXPECT_EQ(c.g.store().ReadInt("TotalEarning"), 100);
    EXPECT_EQ(c.g.store().ReadInt("MY_REWARD_KEY"), 100);  // the tally
    EXPECT_EQ(c.g.store().ReadInt("LastReward"), 1);
    EXPECT_FALSE(c.g.store().Contains("Earning"));  // the results screen's key stays untouched
    EXPECT_EQ(c.g.store().ReadString("LastRewardTime").substr(0, 20), "2026-03-01T13:00:00.");
    EXPECT_TRUE(c.g.shown("/Canvas/AvatarPanel"));  // no profile yet

    c.g.press(wcard + "/RewardPanel/Box/OK");
    EXPECT_TRUE(c.g.shown(window));  // keepOpen
    EXPECT_EQ(c.states(), "CUUUUUU");
    EXPECT_TRUE(c.g.shown(wcard + "/Close"));
    EXPECT_FALSE(c.g.shown(wcard + "/Claim"));
    c.g.driver.step(1);
    EXPECT_EQ(c.g.text(wcard + "/TimeDue"), "Come back in 23:59:59 for your next reward");
    // A second claim with nothing available pays nothing.
    c.core().ClaimPrize();
    EXPECT_EQ(c.g.store().ReadInt("TotalEarning"), 100);
    EXPECT_TRUE(log::contains("no reward to claim"));
}

TEST(DailyRewards, TheNextDayComesAfter24HoursAndTheStreakStartsAgainAfter48) {
    struct Case {
        const char* name;
        double away;
        const char* states;
        int lastReward;
    } cases[] = {
        {"a second short of a day", 24 * kHour - 1, "CUUUUUU", 1},
        {"a day", 24 * kHour, "CAUUUUU", 1},
        {"a second short of two days", 48 * kHour - 1, "CAUUUUU", 1},
        {"two days", 48 * kHour, "AUUUUUU", 0},
        {"the clock set back a day and a half", -36 * kHour, "CAUUUUU", 1},  // the gap counts, not its sign
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Calendar c({.ints = {{"AvatarSet_", 1}}});
        c.claim();
        c.away(k.away);
        EXPECT_EQ(c.states(), k.states);
        EXPECT_EQ(c.core().lastReward, k.lastReward);
    }
}

TEST(DailyRewards, TheCountdownRunsOutExactlyADayAfterTheClaimWhileTheMenuIsUp) {
    Calendar c({.ints = {{"AvatarSet_", 1}}});
    c.claim();
    c.away(24 * kHour - 2.0);
    EXPECT_EQ(c.g.text(wcard + "/TimeDue"), "Come back in 00:00:01 for your next reward");
    c.g.driver.runFor(2.1);
    EXPECT_EQ(c.g.text(wcard + "/TimeDue"), "You can claim your reward!");
    EXPECT_EQ(c.states(), "CAUUUUU");
}

TEST(DailyRewards, ClaimsMakeAStreakThatWrapsAfterTheLastDay) {
    Calendar c({.ints = {{"AvatarSet_", 1}}});
    int paid = 0;
    const int amounts[] = {100, 200, 300, 500, 700, 1000, 2000};
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(c.core().availableReward, day);
        c.claim();
        paid += amounts[day - 1];
        EXPECT_EQ(c.g.store().ReadInt("TotalEarning"), paid);
        c.away(25 * kHour);
    }
    EXPECT_EQ(c.states(), "AUUUUUU");  // after the seventh day, the first again
    EXPECT_EQ(c.g.store().ReadInt("MY_REWARD_KEY"), paid);
}

TEST(DailyRewards, OneCalendarOutlivesTheMenuSceneAndWorksTheLiveMenu) {
    Calendar c({.ints = {{"AvatarSet_", 1}}});
    c.g.press(wcard + "/X");
    EXPECT_FALSE(c.g.shown(window));
    c.g.engine.scenes().load("Game_PlayScene");
    c.g.driver.step(2);
    c.g.engine.scenes().load("Main_MenuScene");
    c.g.driver.step(2);
    int calendars = 0;
    for (SceneObject r : c.g.engine.roots()) calendars += r.getComponent<DailyRewards>() ? 1 : 0;
    EXPECT_EQ(calendars, 1);
    EXPECT_FALSE(c.g.shown(window));  // it opens by itself once per launch, not per menu visit

    // The menu's button opens the calendar it did not make, and the calendar opens this menu's
    // profile panel on a first run.
    int interstitials = c.g.ads().interstitialRequests;
    ASSERT_EQ(c.g.press("/Canvas/MainMenuPanel/DailyRewards"), PressOutcome::Pressed);
    EXPECT_EQ(c.g.ads().interstitialRequests, interstitials + 1);
    ASSERT_TRUE(c.g.shown(window));
    c.g.store().WriteInt("AvatarSet_", 0);
    ASSERT_EQ(c.g.press(wcard + "/Claim"), PressOutcome::Pressed);
    EXPECT_TRUE(c.g.shown("/Canvas/AvatarPanel"));
    EXPECT_EQ(c.g.store().ReadInt("TotalEarning"), 100);
    EXPECT_EQ(c.g.store().ReadInt("MY_REWARD_KEY"), 100);  // tallied once
}

#ifndef NDEBUG
// Debug builds (and --debug-rewards) show buttons that move the calendar's own time.
TEST(DailyRewards, TheDebugButtonsMoveTheCalendarsTimeAndResetIt) {
    Calendar c({.ints = {{"AvatarSet_", 1}}});
    ASSERT_TRUE(c.g.shown(wcard + "/Debug"));
    c.claim();
    for (int i = 0; i < 23; ++i) c.g.press(wcard + "/Debug/AdvanceHour");
    EXPECT_EQ(c.states(), "CUUUUUU");
    c.g.press(wcard + "/Debug/AdvanceHour");
    EXPECT_EQ(c.states(), "CAUUUUU");
    c.claim();
    EXPECT_EQ(c.g.store().ReadInt("DebugTime"), 24);  // whole hours, kept with the claim
    c.g.press(wcard + "/Debug/AdvanceDay");
    EXPECT_EQ(c.states(), "CCAUUUU");
    c.g.press(wcard + "/Debug/Reset");
    for (const char* key : {"LastReward", "LastRewardTime", "DebugTime"}) EXPECT_FALSE(c.g.store().Contains(key)) << key;
    c.g.driver.step(1);
    EXPECT_EQ(c.states(), "AUUUUUU");
}
#endif

TEST(DailyRewards, ADamagedClaimTimeIsLoggedAndDayOneOffered) {
    Calendar c({.ints = {{"LastReward", 3}}, .texts = {{"LastRewardTime", "03/01/2026 12:00"}}});
    EXPECT_EQ(c.states(), "AUUUUUU");
    EXPECT_TRUE(log::contains("not a date"));
}

TEST(DailyRewards, TheCountdownShowsHoursMinutesAndSecondsOfTheSpan) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"}, {59.9, "00:00:59"}, {86399, "23:59:59"}, {90061, "01:01:01"}, {-61, "00:-01:-01"}};
    for (auto [span, text] : cases) EXPECT_EQ(DailyRewardsCore::GetFormattedTime(span), text) << span;
}

}  // namespace
}  // namespace cl::test
