/*
 * Builds the text to share, hands it to the device and reports the outcome in a toast. Share()
 * starts from the menu text and replaces it with the result text only when levelResult is set and
 * the save store's last outcome was a completion. The consent dialog works separately: it is up
 * only while the consent state is NotAsked, and either answer is stored before the dialog closes.
 */
#include "frontend/Sharing.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Widgets.h"
#include "services/EventConsent.h"
#include "state/GameManager.h"

namespace cl {

namespace {

const char* modeWords(ModeSelected mode) {
    switch (mode) {
        case ModeSelected::OffroadWorld: return "off-road";
        case ModeSelected::Parking: return "parking";
        case ModeSelected::CityMode: return "city";
    }
    return "a";
}

}  // namespace

std::string menuShareBody() {
    return str("Pick them up, drop them off, beat the clock: drive buses across the country, into car parks and "
               "through town. Get it at ", kGameAddress);
}

std::string resultShareBody(const SharedResult& r) {
    int stars = std::clamp(r.stars, 0, 3);
    std::string body = str("I finished ", modeWords(r.mode), " level ", r.levelIndex + 1, " and earned ", r.coins,
                           r.coins == 1 ? " coin" : " coins");
    if (stars > 0) {
        body += " with ";
        // Two stars give two filled and one empty; with none the whole phrase is left out.
        for (int i = 0; i < 3; ++i) body += i < stars ? "\u2605" : "\u2606";
    }
    return str(body, ". Get it at ", kGameAddress);
}

bool lastCompletedLevel(const SaveStore& store, ModeSelected mode, const std::string& levelKey, SharedResult& out) {
    if (store.ReadString("GameOver") != "LevelComplete") return false;
    out.mode = mode;
    // A negative stored index becomes 0, which the text shows as level 1.
    out.levelIndex = std::max(0, store.ReadInt(levelKey));
    // The pay-out as the card shows it: the level's reward and the seconds left.
    long long coins = static_cast<long long>(store.ReadInt("Earning")) + store.ReadInt("Time");
    // The sum is made in 64 bits so that two large values cannot overflow; a negative total
    // becomes 0.
    out.coins = static_cast<int>(std::clamp<long long>(coins, 0, INT32_MAX));
    out.stars = store.ReadInt("Stars");
    return true;
}

void ShareButton::Share() {
    std::string body = menuShareBody();
    if (levelResult) {
        SaveStore& store = engine().service<SaveStore>();
        GameManager& gm = GameManager::Instance(engine());
        SharedResult r;
        if (lastCompletedLevel(store, gm.SelectedMode_, gm.levelIndexKey(gm.SelectedMode_), r))
            body = resultShareBody(r);
        else
            log::warn("ShareButton: the last level was not completed; sharing the game instead");
    }
    bool copied = engine().service<Device>().share(kGameTitle, body);
    if (ToastText) ToastText->text = copied ? copiedText : failedText;
    if (!Toast) return;
    Toast.setShown(true);
    // A second press keeps the toast up for its full time again.
    if (toastCall_) cancelDelayed(toastCall_);
    // The callback clears the id as it runs, so a later press does not try to cancel a call that
    // has already fired.
    toastCall_ = after(toastSeconds, [this] {
        toastCall_ = 0;
        setShownIfSet(Toast, false);
    });
}

void ConsentDialog::start() {
    setShownIfSet(Dialog, eventConsent(engine()) == EventConsent::NotAsked);
}

void ConsentDialog::Allow() {
    setEventConsent(engine(), EventConsent::Allowed);
    setShownIfSet(Dialog, false);
}

void ConsentDialog::Refuse() {
    setEventConsent(engine(), EventConsent::Refused);
    setShownIfSet(Dialog, false);
}

}  // namespace cl
