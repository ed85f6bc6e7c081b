/*
 * Passes each ad request from the game to the ad client the engine holds at that moment. The
 * client is looked up again on each call through client(), so one installed later is picked up
 * without rebuilding this service. With no client the request is dropped after a logged warning.
 */
#include "services/AdService.h"

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

AdService& AdService::Install(Engine& engine) { return engine.services().set(std::make_shared<AdService>(engine)); }

AdClient* AdService::client() {
    AdSystem* a = engine_.services().find<AdSystem>();
    if (!a) log::warn("AdService: no advertising client installed");
    return a ? &a->client() : nullptr;
}

void AdService::HideAllBanners() {
    if (AdClient* c = client()) c->hideAllBanners();
}

void AdService::ShowBanner(int slot) {
    if (slot < 0 || slot >= kBannerSlots) {
        log::warn(str("AdService: no banner slot ", slot, " (slots are 0 to ", kBannerSlots - 1, ")"));
        return;
    }
    if (AdClient* c = client()) c->showBanner(slot);
}

void AdService::ShowInterstitial() {
    if (AdClient* c = client()) c->showInterstitial();
}

// With no client onRewarded is discarded without being run, so a caller must not wait for it to
// continue.
void AdService::ShowRewarded(std::function<void()> onRewarded) {
    if (AdClient* c = client()) c->showRewarded(std::move(onRewarded));
}

void AdService::ShowAppOpen() {
    if (AdClient* c = client()) c->showAppOpen();
}

AdService& ads(const Component& c) { return c.engine().service<AdService>(); }

}  // namespace cl
