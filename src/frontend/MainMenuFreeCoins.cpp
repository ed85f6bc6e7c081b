// Main menu: the free-coins button (rewarded videos, 1000 coins each, a day's rest after the
// third press) and the daily-rewards panel.
#include <charconv>
#include <cmath>

#include "frontend/DailyRewardsInterface.h"
#include "frontend/MainMenuScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceClock.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "services/AdService.h"

namespace cl {

// Written and read without the device's number format: a stamp written in one language must read
// back in every other.
std::string formatTimestamp(double seconds) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::optional<double> parseTimestamp(const std::string& text) {
    double v = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (text.empty() || ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

void MainMenuScript_::GetFreeCoins_1000_() {
    if (rewardCounter_ > 3) return;
    ++rewardCounter_;
    ads(*this).ShowRewarded(this, &MainMenuScript_::GiveReward_);
    if (rewardCounter_ == 3) {
        OnButtonPressed();
        rewardCounter_ = 0;
    }
}

void MainMenuScript_::GiveReward_() {
    SaveStore& s = engine().service<SaveStore>();
    s.WriteInt("TotalEarning", s.ReadInt("TotalEarning") + 1000);
}

void MainMenuScript_::OnButtonPressed() {
    SaveStore& s = engine().service<SaveStore>();
    s.WriteString(lastPressedKey, formatTimestamp(GetCurrentUnixTimestamp()));
    s.Flush();
    if (myButton) myButton->SetInteractable(false);
}

void MainMenuScript_::CheckButtonState() {
    if (!myButton) return;
    SaveStore& s = engine().service<SaveStore>();
    if (!s.Contains(lastPressedKey)) {
        myButton->SetInteractable(true);
        return;
    }
    std::string stored = s.ReadString(lastPressedKey);
    auto stamp = parseTimestamp(stored);
    if (!stamp) {
        log::warn(str("MainMenuScript_: \"", lastPressedKey, "\" holds '", stored,
                      "', not a time stamp; the free-coins button stays as placed"));
        return;
    }
    // A stamp in the future (the clock was set back) still ends a full cooldown after itself.
    myButton->SetInteractable(GetCurrentUnixTimestamp() - *stamp >= cooldownPeriod);
}

double MainMenuScript_::GetCurrentUnixTimestamp() const { return deviceClock(engine()).unixNow(); }

// --- daily rewards ----------------------------------------------------------------------------------

void MainMenuScript_::Activate_Daily_Rewards_(bool Status_) {
    ads(*this).ShowInterstitial();
    // The calendar outlives this scene: its window is the live calendar's, not a copy made by
    // this load of the scene and gone since.
    SceneObject panel = DailyRewards_pnl_;
    if (!panel.alive()) panel = DailyRewardsInterface::liveWindow(engine());
    setShownIfSet(panel, Status_);
}

}  // namespace cl
