/*
 * Works out which calendar day can be claimed from the time since the last saved claim, records
 * claims, and adds each claimed reward to a saved total. awake() settles which instance survives,
 * and start() then syncs the clock before CheckRewards() compares times. A claim is announced
 * through onClaimPrize, which the tally listens to, then saved, and then CheckRewards() runs again
 * on the saved values.
 */
#include "frontend/DailyRewards.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/InstanceSlot.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

namespace cl {

namespace {
constexpr double kDay = 86400.0;
}

// --- the single instance and its clock ----------------------------------------------------------------

bool DailyRewardsCore::claimSingleton() {
    if (!isSingleton) return true;
    Ref<DailyRewards>& slot = instanceSlot<DailyRewards>(engine());
    if (slot.alive() && slot.get() != this) {
        duplicate_ = true;
        object().hide();  // never started nor drawn on its way out
        engine().destroy(object());
        return false;
    }
    // The slot holds a DailyRewards, so an object of another derived type is kept across scenes
    // without being entered there.
    if (auto* self = dynamic_cast<DailyRewards*>(this)) slot = self;
    engine().keepAcrossScenes(object());
    return true;
}

void DailyRewardsCore::syncClock() {
    const DeviceClock& clock = deviceClock(engine());
    now = clock.now();
    // Remembered so that TickTime() can tell when the device has resumed since.
    clockResumes_ = clock.resumes();
}

void DailyRewardsCore::TickTime() {
    if (!isInitialized) return;
    if (deviceClock(engine()).resumes() != clockResumes_) {
        syncClock();
        ++resumeCount_;
        onResume();
        return;
    }
    // Between syncs the clock advances by real frame time, untouched by time scaling. After a
    // resume the device clock is read instead, and this step is skipped.
    now = now.plusSeconds(time().unscaledDeltaTime);
}

std::string DailyRewardsCore::GetFormattedTime(double spanSeconds) {
    // The span's hours, minutes and seconds components: whole days drop out, as they do from a
    // clock face.
    auto t = static_cast<long long>(std::trunc(spanSeconds));
    // 90061 seconds is 25 h 1 min 1 s and gives 01:01:01. For a negative span each non-zero part
    // carries its own sign: -5 gives 00:00:-05.
    long long parts[3] = {t / 3600 % 24, t / 60 % 60, t % 60};
    std::string out;
    for (int i = 0; i < 3; ++i) {
        char buf[24];
        long long v = parts[i];
        std::snprintf(buf, sizeof buf, "%s%02lld", v < 0 ? "-" : "", std::llabs(v));
        if (i) out += ':';
        out += buf;
    }
    return out;
}

// --- claims -----------------------------------------------------------------------------------------------

Ref<DailyRewards> DailyRewards::instance(Engine& engine) { return instanceSlot<DailyRewards>(engine); }

void DailyRewards::awake() { claimSingleton(); }

void DailyRewards::start() {
    if (isDuplicate()) return;
    syncClock();
    isInitialized = true;
    // On a connection error listeners get the message and no reward is worked out, though the
    // clock keeps ticking because isInitialized is already set.
    if (isErrorConnect) {
        onInitialize.raise(true, errorMessage);
        return;
    }
    // Saved in whole hours, held in seconds: 24 becomes 86400.
    debugTime = engine().service<SaveStore>().ReadInt(DEBUG_TIME) * 3600.0;
    CheckRewards();
    onInitialize.raise(false, "");
}

void DailyRewards::CheckRewards() {
    SaveStore& s = engine().service<SaveStore>();
    std::string stored = s.ReadString(LAST_REWARD_TIME);
    lastReward = s.ReadInt(LAST_REWARD);
    if (stored.empty()) {
        availableReward = 1;
        return;
    }
    auto parsed = parseIso8601(stored, now.offsetMinutes);
    if (!parsed) {
        // A damaged stamp: as if nothing had been claimed yet, rather than a calendar that never opens.
        log::error(str("DailyRewards: \"", LAST_REWARD_TIME, "\" holds '", stored, "', not a date; day 1 offered"));
        availableReward = 1;
        lastReward = 0;
        return;
    }
    lastRewardTime = *parsed;
    double elapsedHours = (shifted().unixSeconds - lastRewardTime.unixSeconds) / 3600.0;
    // Truncates to whole days: 10 hours gives 0, nothing to claim yet; 30 hours gives 1, the next
    // day; 50 hours gives 2, back to day 1.
    auto days = static_cast<long long>(std::fabs(elapsedHours) / 24.0);
    if (days == 0) {
        availableReward = 0;
    } else if (days == 1) {
        // After the last day the calendar wraps: with 7 rewards and day 7 claimed, day 1 comes
        // next.
        if (lastReward == static_cast<int>(rewards.size())) {
            availableReward = 1;
            lastReward = 0;
        } else {
            availableReward = lastReward + 1;
        }
    } else {
        availableReward = 1;
        lastReward = 0;  // the streak starts again
    }
}

void DailyRewards::ClaimPrize() {
    if (availableReward >= 1) {
        int day = availableReward;
        // Listeners run before anything is saved, so during the call the store still holds the
        // previous claim.
        onClaimPrize.raise(day);
        SaveStore& s = engine().service<SaveStore>();
        s.WriteString(LAST_REWARD_TIME, formatRoundTrip(shifted()));
        s.WriteInt(DEBUG_TIME, static_cast<int>(debugTime / 3600.0));
        // The claimed day, so that the next one is offered and this one shows as claimed.
        s.WriteInt(LAST_REWARD, day);
    } else {
        log::info("DailyRewards: no reward to claim now");
    }
    // Reads back the stamp just written, which leaves availableReward at 0, so a second call only
    // logs.
    CheckRewards();
}

Reward DailyRewards::GetReward(int day) const {
    if (day < 1 || day > static_cast<int>(rewards.size())) {
        log::error(str("DailyRewards: no reward for day ", day, " (the calendar has ", rewards.size(), " days)"));
        return {};
    }
    // Days count from 1, the list from 0.
    return rewards[static_cast<std::size_t>(day - 1)];
}

double DailyRewards::GetTimeDifference() const {
    // Seconds left until a day after the last claim: claimed 20 hours ago with no debug time,
    // -72000 + 86400 = 14400, or 4 hours. Negative once the day has passed.
    return lastRewardTime.unixSeconds - now.unixSeconds - debugTime + kDay;
}

// Clears only the saved values; lastReward and availableReward keep theirs until CheckRewards()
// runs again.
void DailyRewards::Reset() {
    SaveStore& s = engine().service<SaveStore>();
    s.Remove(LAST_REWARD);
    s.Remove(LAST_REWARD_TIME);
    s.Remove(DEBUG_TIME);
}

// --- the tally ---------------------------------------------------------------------------------------------

void IntegrationDailyRewards::subscribe() {
    // A second subscription would add each claim twice.
    if (subscription_) return;
    // On a copy of the calendar that removes itself: the live calendar has its own tally.
    if (auto* own = object().getComponent<DailyRewards>(); own && own->isDuplicate()) return;
    source_ = DailyRewards::instance(engine());
    DailyRewards* d = source_.get();
    if (!d) return;
    // The handler goes through handles, so a claim raised after the tally or its calendar is gone
    // does nothing.
    Ref<IntegrationDailyRewards> self(this);
    subscription_ = d->onClaimPrize.subscribe([self](int day) {
        IntegrationDailyRewards* me = self.get();
        DailyRewards* from = me ? me->source_.get() : nullptr;
        if (!from) return;
        SaveStore& s = me->engine().service<SaveStore>();
        s.WriteInt("MY_REWARD_KEY", s.ReadInt("MY_REWARD_KEY") + from->GetReward(day).reward);
        s.Flush();
    });
}

void IntegrationDailyRewards::unsubscribe() {
    if (DailyRewards* d = source_.get(); d && subscription_) d->onClaimPrize.unsubscribe(subscription_);
    // Cleared even when the calendar no longer exists, so that subscribe() can attach again.
    subscription_ = 0;
}

}  // namespace cl
