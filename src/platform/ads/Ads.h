#pragma once
// The advertising client. The game asks for banners by slot, interstitials, rewarded videos and
// an app-open ad and relies on nothing they return. AdClient is the seam where a real network's
// client fits; HouseAdClient is the embedded default: house ads that need no network and no
// account. It keeps state only (which banners are up, which full-screen ad is over the game);
// the desktop front end draws that as clearly marked overlays and calls close() for the player.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/ads/HouseAdDesigns.h"

namespace cl {

class Engine;

constexpr int kBannerSlots = 4;

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct BannerSettings {
    std::string adUnit;
    BannerPosition position = BannerPosition::Bottom;
    glm::ivec2 size{320, 50};
    // A banner of the screen itself (the menu's, the level's) is dimmed with the screen when a
    // dialog opens over it; one shown together with a dialog stays bright beside it.
    bool dimmedByDialogs = true;
};

// Where a banner sits on a screen of `screen` pixels: bottom-left corner and size, pixels, y up
// (as the widgets' rectangles). Banner sizes are given for a 1280 × 720 screen and scale with the
// screen's tighter side, so a banner keeps its share of the screen and the layout round it holds
// at every size and shape.
struct BannerRect {
    float x = 0, y = 0, w = 0, h = 0;
};
BannerRect bannerRect(const BannerSettings& banner, glm::vec2 screen);

struct AdSettings {
    // House ads by default; a real network's identifiers replace these.
    std::array<BannerSettings, kBannerSlots> banners{{
        {"house-banner-0", BannerPosition::Bottom, {320, 50}},
        {"house-banner-1", BannerPosition::TopLeft, {300, 250}, false},
        {"house-banner-2", BannerPosition::TopRight, {300, 250}, false},
        {"house-banner-3", BannerPosition::Top, {320, 50}},
    }};
    std::string interstitialUnit = "house-interstitial";
    std::string rewardedUnit = "house-rewarded";
    std::string rewardedInterstitialUnit = "house-rewarded-interstitial";
    std::string appOpenUnit = "house-app-open";
    bool fill = true;                    // false: every load finds nothing (no inventory)
    bool preload = true;                 // start loading every full-screen ad at start-up
    float interstitialLoadSeconds = 1.0f;
    float rewardedLoadSeconds = 1.0f;
    float appOpenLoadSeconds = 0.0f;     // embedded: ready as soon as it is asked for
    float interstitialSeconds = 5.0f;    // a full-screen ad closes itself after this long
    float rewardedSeconds = 15.0f;       // video length; watched to here, it pays
    float appOpenSeconds = 4.0f;
};

// Requests the game made; tests and scripted runs read them.
struct AdCounters {
    std::array<int, kBannerSlots> bannerShows{};
    int hideAllBanners = 0;
    int interstitialRequests = 0;
    int interstitialsShown = 0;
    int rewardedRequests = 0;
    int rewardedShown = 0;
    int rewardsPaid = 0;
    int appOpenRequests = 0;
    int appOpenShown = 0;
};

class AdClient {
public:
    virtual ~AdClient() = default;
    // slot is 0..kBannerSlots-1; the caller has checked it.
    virtual void showBanner(int slot) = 0;
    virtual void hideAllBanners() = 0;
    virtual void showInterstitial() = 0;
    // onRewarded runs on the main thread, only when the reward is earned.
    virtual void showRewarded(std::function<void()> onRewarded) = 0;
    virtual void showAppOpen() = 0;
    // Each frame, on the main thread, with unscaled seconds since the engine started.
    virtual void update(double now) {}
};

enum class AdOverlay { None, Interstitial, Rewarded, RewardedInterstitial, AppOpen };

class HouseAdClient : public AdClient {
public:
    explicit HouseAdClient(AdSettings settings = {}, double now = 0.0);

    void showBanner(int slot) override;
    void hideAllBanners() override;
    void showInterstitial() override;
    void showRewarded(std::function<void()> onRewarded) override;
    void showAppOpen() override;
    void update(double now) override;

    // --- state for the front end and tests ---
    bool bannerShown(int slot) const;
    const BannerSettings& banner(int slot) const;
    // Which showing a banner or the full-screen ad is, counted from start-up: the front end takes
    // its design in turn from this, so the same run shows the same ads in the same order.
    int bannerTurn(int slot) const;
    int overlayTurn() const { return overlayTurn_; }
    AdOverlay overlay() const { return overlay_; }
    double overlaySecondsLeft() const;
    // How long the full-screen ad up now runs in all (0 with none).
    double overlaySeconds() const;
    bool interstitialReady() const { return interstitial_.ready; }
    bool rewardedReady() const { return rewarded_.ready; }
    bool appOpenReady() const { return appOpen_.ready; }
    // The player closes the full-screen ad; a rewarded video closed before its end pays nothing.
    void close();
    const AdCounters& counters() const { return counters_; }
    const AdSettings& settings() const { return settings_; }

private:
    struct FullScreen {
        bool ready = false;
        bool loading = false;
        double readyAt = 0.0;
    };
    void load(FullScreen& ad, float seconds);
    void tickLoad(FullScreen& ad);
    void open(AdOverlay kind, float seconds);

    AdSettings settings_;
    double now_ = 0.0;
    std::array<bool, kBannerSlots> banners_{};
    std::array<int, kBannerSlots> bannerTurns_{};
    int nextBannerTurn_ = 0;
    int overlayTurn_ = -1;
    double overlayLength_ = 0.0;
    FullScreen interstitial_, rewarded_, rewardedInterstitial_, appOpen_;
    AdOverlay overlay_ = AdOverlay::None;
    double overlayEndsAt_ = 0.0;
    std::function<void()> pendingReward_;
    AdCounters counters_;
};

// The engine's advertising client: survives scene loads, updated at the end of every frame.
class AdSystem {
public:
    explicit AdSystem(std::shared_ptr<AdClient> client) : client_(std::move(client)) {}
    AdClient& client() const { return *client_; }
    void setClient(std::shared_ptr<AdClient> client) { client_ = std::move(client); }
    // The house client when that is the one in use, else none.
    HouseAdClient* house() const { return dynamic_cast<HouseAdClient*>(client_.get()); }
    // What the house ads look like (content/ads/house-ads.json once the game has read it).
    const HouseAdDesigns& designs() const { return designs_; }
    void setDesigns(HouseAdDesigns designs) { designs_ = std::move(designs); }

private:
    std::shared_ptr<AdClient> client_;
    HouseAdDesigns designs_ = builtInHouseAdDesigns();
};

// Installs the house client with these settings, or the given client.
AdSystem& installAds(Engine& engine, AdSettings settings = {});
AdSystem& installAds(Engine& engine, std::shared_ptr<AdClient> client);

}  // namespace cl
