/*
 * Runs the embedded ads as a small state machine driven by a clock. A request either uses up a
 * ready ad and puts it over the game, or starts a load and shows nothing; the game has to ask
 * again later. update() moves the clock, finishes loads whose time has come, and ends the
 * full-screen ad, paying a pending reward. One overlay is up at most, and requests made under it
 * are only counted. The functions at the end register the client with the engine and hook its
 * update to the end of the frame.
 */
#include "platform/ads/Ads.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

HouseAdClient::HouseAdClient(AdSettings settings, double now) : settings_(std::move(settings)), now_(now) {
    // load() measures from now_, so the starting clock has to be set before this. With the default
    // settings the app-open ad is ready at once and the others one second later.
    if (settings_.preload) {
        load(interstitial_, settings_.interstitialLoadSeconds);
        load(rewarded_, settings_.rewardedLoadSeconds);
        load(rewardedInterstitial_, settings_.rewardedLoadSeconds);
        load(appOpen_, settings_.appOpenLoadSeconds);
    }
}

void HouseAdClient::load(FullScreen& ad, float seconds) {
    // A load already running keeps its readyAt, so repeated requests cannot push it back.
    if (ad.ready || ad.loading) return;
    if (seconds <= 0.0f && settings_.fill) {
        ad.ready = true;
        return;
    }
    // A zero-second load without fill also comes through here and ends empty at the next
    // tickLoad().
    ad.loading = true;
    ad.readyAt = now_ + std::max(0.0f, seconds);
}

void HouseAdClient::tickLoad(FullScreen& ad) {
    if (!ad.loading || now_ < ad.readyAt) return;
    ad.loading = false;
    ad.ready = settings_.fill;  // no inventory: the load ends with nothing, as a network's would
}

// Callers check first that no overlay is up. The turn starts at -1, so the first full-screen ad is
// turn 0.
void HouseAdClient::open(AdOverlay kind, float seconds) {
    overlay_ = kind;
    ++overlayTurn_;
    overlayLength_ = std::max(0.0f, seconds);
    overlayEndsAt_ = now_ + overlayLength_;
}

BannerRect bannerRect(const BannerSettings& b, glm::vec2 screen) {
    float W = std::isfinite(screen.x) ? std::max(0.0f, screen.x) : 0.0f;
    float H = std::isfinite(screen.y) ? std::max(0.0f, screen.y) : 0.0f;
    // On 1920 × 1080 k is 1.5, so a 320 × 50 banner becomes 480 × 75 and at Bottom sits at x 720,
    // y 0. A non-finite or negative side counts as 0 and gives an empty rectangle.
    float k = std::min(W / 1280.0f, H / 720.0f);
    float w = std::min(W, static_cast<float>(b.size.x) * k), h = std::min(H, static_cast<float>(b.size.y) * k);
    float x = (W - w) * 0.5f, y = H - h;  // top centre
    switch (b.position) {
        case BannerPosition::Top: break;
        case BannerPosition::Bottom: y = 0; break;
        case BannerPosition::TopLeft: x = 0; break;
        case BannerPosition::TopRight: x = W - w; break;
        case BannerPosition::BottomLeft: x = 0, y = 0; break;
        case BannerPosition::BottomRight: x = W - w, y = 0; break;
        case BannerPosition::Center: y = (H - h) * 0.5f; break;
    }
    return {x, y, w, h};
}

bool HouseAdClient::bannerShown(int slot) const {
    return slot >= 0 && slot < kBannerSlots && banners_[static_cast<std::size_t>(slot)];
}

const BannerSettings& HouseAdClient::banner(int slot) const {
    // Unlike the other slot queries this one throws, because it has no setting to return a
    // reference to.
    if (slot < 0 || slot >= kBannerSlots) throw std::out_of_range(str("banner slot ", slot));
    return settings_.banners[static_cast<std::size_t>(slot)];
}

int HouseAdClient::bannerTurn(int slot) const {
    return slot >= 0 && slot < kBannerSlots ? bannerTurns_[static_cast<std::size_t>(slot)] : 0;
}

void HouseAdClient::showBanner(int slot) {
    if (slot < 0 || slot >= kBannerSlots) return;
    auto i = static_cast<std::size_t>(slot);
    // Counts requests, so a banner already up is counted again.
    ++counters_.bannerShows[i];
    // A banner already up keeps its design; one put up afresh takes the next.
    if (!banners_[i]) bannerTurns_[i] = nextBannerTurn_++;
    banners_[i] = true;
}

void HouseAdClient::hideAllBanners() {
    ++counters_.hideAllBanners;
    // The turns stay. Slots share one sequence: slots 0 and 1 take turns 0 and 1, and slot 0 shown
    // again after hiding takes 2.
    banners_.fill(false);
}

void HouseAdClient::showInterstitial() {
    ++counters_.interstitialRequests;
    if (overlay_ != AdOverlay::None) {
        log::debug("interstitial request while a full-screen ad is up: ignored");
        return;
    }
    if (!interstitial_.ready) {
        // The finished load does not open the ad by itself; a later request does.
        load(interstitial_, settings_.interstitialLoadSeconds);
        return;
    }
    interstitial_.ready = false;
    ++counters_.interstitialsShown;
    open(AdOverlay::Interstitial, settings_.interstitialSeconds);
}

void HouseAdClient::showRewarded(std::function<void()> onRewarded) {
    ++counters_.rewardedRequests;
    if (overlay_ != AdOverlay::None) {
        log::debug("rewarded request while a full-screen ad is up: ignored");
        return;
    }
    // The plain rewarded video goes first; the rewarded interstitial is the reserve.
    FullScreen* ad = rewarded_.ready ? &rewarded_ : rewardedInterstitial_.ready ? &rewardedInterstitial_ : nullptr;
    if (!ad) {
        load(rewarded_, settings_.rewardedLoadSeconds);
        return;  // nothing shown, and the action is dropped: it never runs
    }
    // Has to be cleared before the reload below, since load() returns early for a ready ad.
    ad->ready = false;
    // The next video loads while this one plays, as a network's client does, so that a player
    // who asks again finds one ready.
    if (settings_.preload) load(*ad, settings_.rewardedLoadSeconds);
    ++counters_.rewardedShown;
    pendingReward_ = std::move(onRewarded);
    open(ad == &rewarded_ ? AdOverlay::Rewarded : AdOverlay::RewardedInterstitial, settings_.rewardedSeconds);
}

void HouseAdClient::showAppOpen() {
    ++counters_.appOpenRequests;
    if (overlay_ != AdOverlay::None) return;
    if (!appOpen_.ready) {
        load(appOpen_, settings_.appOpenLoadSeconds);
        return;
    }
    appOpen_.ready = false;
    ++counters_.appOpenShown;
    open(AdOverlay::AppOpen, settings_.appOpenSeconds);
}

double HouseAdClient::overlaySeconds() const { return overlay_ == AdOverlay::None ? 0.0 : overlayLength_; }

double HouseAdClient::overlaySecondsLeft() const {
    return overlay_ == AdOverlay::None ? 0.0 : std::max(0.0, overlayEndsAt_ - now_);
}

void HouseAdClient::close() {
    overlay_ = AdOverlay::None;
    // Without this the next overlay to run its full time would pay the old reward.
    pendingReward_ = nullptr;  // closed before the end: no reward
}

void HouseAdClient::update(double now) {
    // The clock moves first: the load ticks and the end check below compare against it.
    now_ = now;
    tickLoad(interstitial_);
    tickLoad(rewarded_);
    tickLoad(rewardedInterstitial_);
    tickLoad(appOpen_);
    if (overlay_ == AdOverlay::None || now_ < overlayEndsAt_) return;
    // Watched (or shown) to the end: a video pays, then every kind closes itself.
    std::function<void()> reward = std::move(pendingReward_);
    // A moved-from std::function has no specified content, so it is emptied explicitly. Overlay
    // and reward are both cleared before the action runs, so the action may itself ask for another
    // ad.
    pendingReward_ = nullptr;
    overlay_ = AdOverlay::None;
    if (reward) {
        // Counted before the call, so an action that throws still counts as paid.
        ++counters_.rewardsPaid;
        try {
            reward();
        } catch (const std::exception& e) {
            log::error(str("rewarded video action: ", e.what()));
        }
    }
}

// --- the engine's client ------------------------------------------------------------------------

namespace {

AdSystem& install(Engine& engine, std::shared_ptr<AdClient> client) {
    // Looked up before set() registers the new system. The hook is added only the first time,
    // otherwise the client would be updated twice a frame; it finds the system afresh each time,
    // so it follows a replacement.
    bool hooked = engine.services().find<AdSystem>() != nullptr;
    AdSystem& sys = engine.services().set(std::make_shared<AdSystem>(std::move(client)));
    if (!hooked) {
        engine.addEndOfFrameHook([&engine] {
            if (AdSystem* s = engine.services().find<AdSystem>()) s->client().update(engine.time().unscaledTime);
        });
    }
    return sys;
}

}  // namespace

AdSystem& installAds(Engine& engine, AdSettings settings) {
    return install(engine, std::make_shared<HouseAdClient>(std::move(settings), engine.time().unscaledTime));
}

AdSystem& installAds(Engine& engine, std::shared_ptr<AdClient> client) {
    // AdSystem::client() dereferences its pointer, so a null client is refused here.
    if (!client) throw std::invalid_argument("installAds: no client");
    return install(engine, std::move(client));
}

}  // namespace cl
