// AdService as the game calls it: slots, one per game, rewards to live owners only.
#include <gtest/gtest.h>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "services/AdService.h"
#include "services/GameServices.h"

namespace cl {
namespace {

// The engine is declared first because the driver and the ads are set up on it. The ads go in with
// the member initialisers, so they are in place before the constructor body installs the game's
// services.
struct Game {
    Engine engine;
    HeadlessDriver driver{engine};
    HouseAdClient* house = installAds(engine).house();
    Game() { installGameServices(engine); }
};

TEST(AdService, ShowsSlotsZeroToThreeAndLogsAnyOther) {
    Game g;
    AdService& ads = g.engine.service<AdService>();
    for (int bad : {-1, 4, 100}) {
        SCOPED_TRACE(bad);
        // Cleared on each turn, or the line logged for the previous slot would satisfy the check.
        log::clearRecent();
        ads.ShowBanner(bad);
        EXPECT_TRUE(log::contains("no banner slot"));
    }
    // A bad number must not end up on a real slot, as 4 would on slot 0 if it wrapped round.
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(g.house->counters().bannerShows[slot], 0);

    // The exit dialog: slot 0 away, 1 and 2 up; its no button brings slot 0 back.
    ads.ShowBanner(0);
    ads.HideAllBanners();
    ads.ShowBanner(1);
    ads.ShowBanner(2);
    EXPECT_FALSE(g.house->bannerShown(0));
    EXPECT_TRUE(g.house->bannerShown(1) && g.house->bannerShown(2));
    ads.HideAllBanners();
    ads.ShowBanner(0);
    EXPECT_TRUE(g.house->bannerShown(0));
    EXPECT_FALSE(g.house->bannerShown(1) || g.house->bannerShown(2));
}

class Menu : public Behaviour {
    CL_COMPONENT(Menu)
public:
    // Points at a variable of the test, so the total can still be read after the menu is
    // destroyed.
    int* coins = nullptr;
    void GiveReward_() { *coins += 1000; }
};

TEST(AdService, ARewardGoesToItsOwnerOnlyWhileTheOwnerLives) {
    for (bool ownerStays : {true, false}) {
        SCOPED_TRACE(ownerStays ? "owner stays" : "owner destroyed during the video");
        Game g;
        int coins = 0;
        auto* menu = g.engine.createObject("Menu").addComponent<Menu>();
        menu->coins = &coins;
        g.driver.runFor(1.1);  // the video has loaded
        ads(*menu).ShowRewarded(menu, &Menu::GiveReward_);
        // Destroyed after the request and before the video ends, while the reward is still
        // pending.
        if (!ownerStays) g.engine.destroy(menu->object());
        g.driver.runFor(g.house->settings().rewardedSeconds + 1.0);
        // The video counts as paid in both runs. Only the call into the owner is dropped, which
        // leaves coins at 0.
        EXPECT_EQ(g.house->counters().rewardsPaid, 1);
        EXPECT_EQ(coins, ownerStays ? 1000 : 0);
    }
}

// Stands in for a real ad network's client.
class NetworkClient : public AdClient {
public:
    std::vector<std::string> calls;
    void showBanner(int slot) override { calls.push_back("banner " + std::to_string(slot)); }
    void hideAllBanners() override { calls.push_back("hide"); }
    void showInterstitial() override { calls.push_back("interstitial"); }
    // The reward callback is discarded, so this client pays nothing.
    void showRewarded(std::function<void()>) override { calls.push_back("rewarded"); }
    void showAppOpen() override { calls.push_back("app-open"); }
    void update(double) override { ++updates; }
    int updates = 0;
};

TEST(AdService, AnotherNetworksClientTakesTheHouseClientsPlace) {
    Game g;
    auto net = std::make_shared<NetworkClient>();
    // Installed after the services, so AdService has to use the current client and not one it met
    // at the start.
    installAds(g.engine, net);
    AdService& ads = g.engine.service<AdService>();
    ads.ShowAppOpen();
    ads.HideAllBanners();
    ads.ShowBanner(3);
    ads.ShowInterstitial();
    ads.ShowRewarded([] {});
    g.driver.step(3);
    EXPECT_EQ(net->calls, (std::vector<std::string>{"app-open", "hide", "banner 3", "interstitial", "rewarded"}));
    EXPECT_EQ(net->updates, 3) << "updated once a frame, not once per install";
}

// Two games side by side (as tests run them) each show their ads on their own client.
TEST(AdService, EachGameReachesItsOwnClient) {
    // One game is reached through a component and the other through its engine; the different
    // slots show any mix-up.
    Game a, b;
    auto* inA = a.engine.createObject("Menu").addComponent<Menu>();
    ads(*inA).ShowBanner(2);
    b.engine.service<AdService>().ShowBanner(1);
    EXPECT_TRUE(a.house->bannerShown(2));
    EXPECT_FALSE(a.house->bannerShown(1));
    EXPECT_TRUE(b.house->bannerShown(1));
    EXPECT_FALSE(b.house->bannerShown(2));
}

}  // namespace
}  // namespace cl
