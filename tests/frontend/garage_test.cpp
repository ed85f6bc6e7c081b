// The garage on the real menu scene: ownership, the carousel's ends, prices, buying (the balance
// equal to the price included, and every bus that has a price), the stat bars, Next, Back and the
// garage camera's hand-over.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "support/ContentCounts.h"

namespace cl::test {
namespace {

constexpr int kCoachPrice = 400;  // the second bus, as the menu scene sells it

TEST(Garage, AFreshInstallOwnsTheFirstBusAndNextStoresItASecondLater) {
    MenuGame g;
    g.openGarage();
    EXPECT_EQ(g.store().ReadInt("Vehicle1"), 1);
    EXPECT_FALSE(g.garageScript()->isLocked);
    EXPECT_FALSE(g.shown(menu::buy));
    EXPECT_TRUE(g.shown(menu::select));
    EXPECT_EQ(g.text(menu::price), "Own");
    EXPECT_EQ(g.text("/Canvas/GaragePanel/TopBar/Coins/totalEarningTxt"), "$0 ");
    EXPECT_FALSE(g.shown(menu::left));  // the first bus
    EXPECT_TRUE(g.shown(menu::right));
    EXPECT_EQ(g.press(menu::select), PressOutcome::Pressed);
    g.driver.runFor(0.9);
    EXPECT_FALSE(g.store().Contains("Vehicle"));
    g.driver.runFor(0.2);
    EXPECT_EQ(g.store().ReadInt("Vehicle"), 0);
    EXPECT_TRUE(g.shown(menu::modes));
    EXPECT_FALSE(g.shown(menu::garage));
}

TEST(Garage, TheCarouselShowsOneBusPricedWithItsOwnBarsAndStopsAtTheLast) {
    MenuGame g;
    g.openGarage();
    auto* vs = g.garageScript();
    const int n = static_cast<int>(vs->vehicles.size());
    ASSERT_EQ(n, contentChoices(ModeSelected::OffroadWorld).buses);
    for (int i = 1; i < n; ++i) {
        EXPECT_EQ(g.press(menu::right), PressOutcome::Pressed);
        g.driver.step(1);
        for (int k = 0; k < n; ++k) EXPECT_EQ(vs->vehicles[k].shownInHierarchy(), k == i) << i << " " << k;
        EXPECT_EQ(g.text(menu::price), "$" + std::to_string(vs->vehicleprice[i]) + " ");
        EXPECT_TRUE(g.shown(menu::buy));
        EXPECT_FALSE(g.shown(menu::select));
        EXPECT_TRUE(vs->isLocked);
        EXPECT_FLOAT_EQ(g.fill("/Canvas/GaragePanel/Controls/Stats/Power/Track/Fill"), vs->Power[i]);
        EXPECT_FLOAT_EQ(g.fill("/Canvas/GaragePanel/Controls/Stats/Brakes/Track/Fill"), vs->BrakeRange[i]);
        ASSERT_LT(static_cast<std::size_t>(i), vs->busTitles.size());
        EXPECT_EQ(g.text("/Canvas/GaragePanel/Controls/Stats/Title"), vs->busTitles[i]);
    }
    EXPECT_NE(vs->busTitles.front(), vs->busTitles.back()) << "each bus is named on the card";
    EXPECT_FALSE(g.shown(menu::right));  // the last bus
    EXPECT_TRUE(g.shown(menu::left));
    // Next on a locked bus is the purchase flow, and with no coins only the notice.
    EXPECT_EQ(g.press(menu::buy), PressOutcome::Pressed);
    EXPECT_TRUE(g.shown(menu::poor));
    EXPECT_FALSE(g.shown(menu::unlock));
    g.driver.runFor(1.2);
    EXPECT_TRUE(g.shown(menu::garage));
    EXPECT_FALSE(g.store().Contains("Vehicle"));
}

TEST(Garage, ABalanceThatCoversThePriceBuysTheBusAndOneCoinShortDoesNot) {
    struct Case {
        const char* name;
        int coins;
        bool dialog;
    } cases[] = {{"one coin short", kCoachPrice - 1, false}, {"exactly the price", kCoachPrice, true},
                 {"one coin above", kCoachPrice + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuGame g({.ints = {{"TotalEarning", c.coins}}});
        g.openGarage();
        EXPECT_EQ(g.press(menu::right), PressOutcome::Pressed);
        g.driver.step(1);
        EXPECT_EQ(g.press(menu::buy), PressOutcome::Pressed);
        EXPECT_EQ(g.shown(menu::unlock), c.dialog);
        EXPECT_EQ(g.shown(menu::poor), !c.dialog);
        if (!c.dialog) {
            EXPECT_EQ(g.store().ReadInt("TotalEarning"), c.coins);
            EXPECT_FALSE(g.store().Contains("Vehicle2"));
            continue;
        }
        EXPECT_EQ(g.press("/Canvas/GaragePanel/UnlockDialog/Card/Yes"), PressOutcome::Pressed);
        EXPECT_EQ(g.store().ReadInt("TotalEarning"), c.coins - kCoachPrice);
        EXPECT_EQ(g.store().ReadInt("Vehicle2"), 1);
        EXPECT_EQ(g.text(menu::price), "Purchased");
        EXPECT_EQ(g.text("/Canvas/GaragePanel/TopBar/Coins/totalEarningTxt"),
                  "$" + std::to_string(c.coins - kCoachPrice) + " ");
        EXPECT_FALSE(g.shown(menu::unlock));
        g.driver.step(1);
        EXPECT_FALSE(g.garageScript()->isLocked);
        EXPECT_FALSE(g.shown(menu::buy));
        EXPECT_TRUE(g.shown(menu::select));
        // Bought once: a second Yes (a double tap) charges nothing more.
        g.garageScript()->unlockFunction();
        EXPECT_EQ(g.store().ReadInt("TotalEarning"), c.coins - kCoachPrice);
    }
}

TEST(Garage, TheBusesAfterTheThirdAreSoldAtTheirShownPriceAndKeepTheirOwnership) {
    MenuGame g;
    auto* vs = g.find("/VehicleSelection").getComponent<VehicleSelectionScript_>();
    ASSERT_GE(vs->vehicleprice.size(), 5u);
    // Coins for the fourth bus and all but one coin of the fifth.
    g.store().WriteInt("TotalEarning", vs->vehicleprice[3] + vs->vehicleprice[4] - 1);
    g.openGarage();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.press(menu::right), PressOutcome::Pressed);
        g.driver.step(1);
    }
    EXPECT_EQ(vs->activeObjectIdx, 3);
    EXPECT_EQ(g.text(menu::price), "$" + std::to_string(vs->vehicleprice[3]) + " ");
    EXPECT_FLOAT_EQ(g.fill("/Canvas/GaragePanel/Controls/Stats/Engine/Track/Fill"), vs->Engine[3]);
    EXPECT_TRUE(vs->isLocked);
    EXPECT_EQ(g.press(menu::buy), PressOutcome::Pressed);
    ASSERT_TRUE(g.shown(menu::unlock));
    EXPECT_EQ(g.press("/Canvas/GaragePanel/UnlockDialog/Card/Yes"), PressOutcome::Pressed);
    EXPECT_EQ(g.store().ReadInt("TotalEarning"), vs->vehicleprice[4] - 1);
    EXPECT_EQ(g.store().ReadInt("Vehicle4"), 1);
    g.driver.step(1);
    EXPECT_FALSE(vs->isLocked);
    // Stepped away and back, it reads as owned.
    EXPECT_EQ(g.press(menu::left), PressOutcome::Pressed);
    g.driver.step(1);
    EXPECT_EQ(g.press(menu::right), PressOutcome::Pressed);
    g.driver.step(1);
    EXPECT_EQ(g.text(menu::price), "Own");
    // The next one costs more than is left.
    EXPECT_EQ(g.press(menu::right), PressOutcome::Pressed);
    g.driver.step(1);
    EXPECT_EQ(g.press(menu::buy), PressOutcome::Pressed);
    EXPECT_TRUE(g.shown(menu::poor));
    EXPECT_FALSE(g.store().Contains("Vehicle5"));
}

TEST(Garage, ACarouselIndexOutsideTheBusListsIsLoggedAndTheFirstBusShown) {
    MenuGame g;
    auto* vs = g.find("/VehicleSelection").getComponent<VehicleSelectionScript_>();
    vs->activeObjectIdx = 7;  // a designer's value past the six buses
    g.openGarage();
    EXPECT_TRUE(log::contains("bus 7 is outside the garage's 6 buses; showing bus 0"));
    EXPECT_EQ(vs->activeObjectIdx, 0);
    EXPECT_TRUE(g.shown("/Garage/Spots/Spot0/Bus"));
    EXPECT_EQ(g.store().ReadInt("texture"), 0);
    EXPECT_EQ(g.press(menu::right), PressOutcome::Pressed);
    g.driver.step(1);
    EXPECT_EQ(vs->activeObjectIdx, 1);
}

TEST(Garage, BackReturnsToTheMenuAndTheControlsComeBackOnlyAfterTheCameraMovesInAgain) {
    MenuGame g;
    g.openGarage();
    EXPECT_EQ(g.press("/Canvas/GaragePanel/TopBar/Back"), PressOutcome::Pressed);
    g.driver.runFor(0.4);
    EXPECT_TRUE(g.shown(menu::garage));
    g.driver.runFor(0.2);
    EXPECT_TRUE(g.shown(menu::panel));
    EXPECT_TRUE(g.shown("/MainMenu"));
    EXPECT_FALSE(g.shown(menu::garage));
    EXPECT_FALSE(g.find(menu::controls).shownSelf());  // hidden with the garage camera
    // Back leaves the bus's spot shown; the menu's per-frame work runs again.
    EXPECT_TRUE(g.find("/Garage/Spots/Spot0").shownSelf());
    g.store().WriteInt("TotalEarning", 75);
    g.driver.step(1);
    EXPECT_EQ(g.text(menu::coins), "$75");

    EXPECT_EQ(g.press(menu::play), PressOutcome::Pressed);
    g.driver.runFor(2.6);  // the camera starts its move as the garage's controller comes up
    EXPECT_TRUE(g.shown(menu::garage));
    g.driver.runFor(1.6);
    EXPECT_FALSE(g.shown(menu::controls));  // moved in; the controls wait half a second more
    g.driver.runFor(0.6);
    EXPECT_TRUE(g.shown(menu::controls));
}

}  // namespace
}  // namespace cl::test
