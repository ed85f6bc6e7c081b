// The embedded house-ad client: banners, loading, interstitials, rewarded videos, app-open.
#include <gtest/gtest.h>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"

namespace cl {
namespace {

// Runs the embedded ad client on a headless engine and checks both what is on screen and what the
// counters record. The rig installs the ads and keeps a pointer to the house client; a test then
// asks for ads, lets simulated time pass through the driver so that loads and running ads can
// finish, and reads the overlay, the ready flags and the counters. The lengths of the waits
// matter, as they decide whether a load or an ad is over. The engine is declared before the driver
// because the driver is built from it.
struct Rig {
    Engine engine;
    HeadlessDriver driver{engine};
    HouseAdClient* ads = nullptr;
    explicit Rig(AdSettings s = {}) { ads = installAds(engine, std::move(s)).house(); }
};

// With preloading off nothing is ready at the start, and the first request is what sets a load
// going.
AdSettings noPreload() {
    AdSettings s;
    s.preload = false;
    return s;
}

TEST(HouseAds, BannersShowBySlotAndHideTogether) {
    AdSettings s;
    s.banners[3].position = BannerPosition::BottomRight;
    s.banners[3].adUnit = "unit-from-settings";
    Rig r(s);
    r.ads->showBanner(1);
    r.ads->showBanner(2);
    EXPECT_TRUE(r.ads->bannerShown(1) && r.ads->bannerShown(2));
    EXPECT_FALSE(r.ads->bannerShown(0) || r.ads->bannerShown(3));
    r.ads->hideAllBanners();
    r.ads->showBanner(3);
    for (int slot : {0, 1, 2}) EXPECT_FALSE(r.ads->bannerShown(slot));
    EXPECT_TRUE(r.ads->bannerShown(3));
    EXPECT_EQ(r.ads->banner(3).position, BannerPosition::BottomRight);
    EXPECT_EQ(r.ads->banner(3).adUnit, "unit-from-settings");
    // Hiding the banners does not take back the count of the earlier show.
    EXPECT_EQ(r.ads->counters().bannerShows[1], 1);
    EXPECT_EQ(r.ads->counters().hideAllBanners, 1);
}

TEST(HouseAds, AnInterstitialWithNoneReadyShowsNothingAndIsReadyForTheNextRequest) {
    Rig r(noPreload());
    // Shows nothing but starts the load. The ad is not ready at 0.5 s and is ready at 1.1 s, so
    // the two waits lie on either side of the load time.
    r.ads->showInterstitial();
    EXPECT_EQ(r.ads->overlay(), AdOverlay::None);
    EXPECT_FALSE(r.ads->interstitialReady());
    r.driver.runFor(0.5);
    r.ads->showInterstitial();  // still loading: nothing, and no second load
    EXPECT_EQ(r.ads->overlay(), AdOverlay::None);
    r.driver.runFor(0.6);
    EXPECT_TRUE(r.ads->interstitialReady());

    r.ads->showInterstitial();
    EXPECT_EQ(r.ads->overlay(), AdOverlay::Interstitial);
    EXPECT_FALSE(r.ads->interstitialReady()) << "shown means used";
    // Requests count calls, not ads: two calls found nothing and one showed an ad, which gives 3
    // requests and 1 shown.
    EXPECT_EQ(r.ads->counters().interstitialRequests, 3);
    EXPECT_EQ(r.ads->counters().interstitialsShown, 1);
    // It closes itself after its time (or when the player closes it).
    r.driver.runFor(r.ads->settings().interstitialSeconds + 0.1);
    EXPECT_EQ(r.ads->overlay(), AdOverlay::None);
}

TEST(HouseAds, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        bool preload;
        double closeAfter;  // < 0: not closed by the player
        int paid;
    };
    const Case cases[] = {
        {"watched to the end", true, -1, 1},
        {"closed early", true, 3.0, 0},
        {"none ready", false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdSettings s;
        s.preload = c.preload;
        Rig r(s);
        r.driver.runFor(1.1);
        int paid = 0;
        r.ads->showRewarded([&] { ++paid; });
        if (c.closeAfter >= 0) {
            r.driver.runFor(c.closeAfter);
            r.ads->close();
        }
        // Runs past the full length of a video in every case. After an early close this proves the
        // reward does not arrive late; with none ready it proves that a load finishing afterwards
        // does not open an ad by itself.
        r.driver.runFor(s.rewardedSeconds + 2.0);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(r.ads->counters().rewardsPaid, c.paid);
        EXPECT_EQ(r.ads->overlay(), AdOverlay::None);
    }
}

TEST(HouseAds, ARewardedInterstitialStandsInForAMissingVideo) {
    Rig r;
    r.driver.runFor(1.1);
    r.ads->showRewarded([] {});
    // No time passes between this close and the next request, so the replacement video cannot have
    // loaded yet.
    r.ads->close();
    int paid = 0;
    r.ads->showRewarded([&] { ++paid; });  // the next video is still loading; the rewarded interstitial is next
    EXPECT_EQ(r.ads->overlay(), AdOverlay::RewardedInterstitial);
    r.driver.runFor(20.0);
    EXPECT_EQ(paid, 1);
}

TEST(HouseAds, TheNextVideoLoadsWhileOneIsWatchedSoEveryLaterRequestFindsOne) {
    Rig r;
    r.driver.runFor(1.1);
    int paid = 0;
    for (int i = 0; i < 3; ++i) {
        r.ads->showRewarded([&] { ++paid; });
        EXPECT_EQ(r.ads->overlay(), AdOverlay::Rewarded) << i;
        // The extra 0.1 s lets the video end and close, so the next request is not refused because
        // an ad is still up.
        r.driver.runFor(r.ads->settings().rewardedSeconds + 0.1);
    }
    EXPECT_EQ(paid, 3);
}

TEST(HouseAds, WithNoInventoryLoadsEndWithNothing) {
    AdSettings s;
    s.fill = false;
    Rig r(s);
    r.driver.runFor(2.0);
    r.ads->showInterstitial();
    r.ads->showAppOpen();
    int paid = 0;
    r.ads->showRewarded([&] { ++paid; });
    // Long enough for a reward to be paid if a video had opened by mistake.
    r.driver.runFor(20.0);
    EXPECT_EQ(r.ads->overlay(), AdOverlay::None);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(r.ads->counters().interstitialsShown + r.ads->counters().appOpenShown, 0);
}

TEST(HouseAds, TheAppOpenAdIsShownWhenAvailableAndOneFullScreenAdAtATime) {
    Rig r;
    r.ads->showAppOpen();  // embedded: ready from the start
    EXPECT_EQ(r.ads->overlay(), AdOverlay::AppOpen);
    r.driver.runFor(1.5);
    r.ads->showInterstitial();  // ready by now, but the app-open ad is up
    EXPECT_EQ(r.ads->overlay(), AdOverlay::AppOpen);
    // The refused request did not use up the loaded ad, so the request after the close can show it
    // at once.
    EXPECT_TRUE(r.ads->interstitialReady());
    r.ads->close();
    r.ads->showInterstitial();
    EXPECT_EQ(r.ads->overlay(), AdOverlay::Interstitial);
}

}  // namespace
}  // namespace cl
