#pragma once
// The daily-rewards calendar's clock and claims: one DailyRewards for the whole run, kept across
// scene loads (a copy that a later load of its scene brings destroys itself), and the optional
// tally of everything claimed.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/device/DeviceClock.h"

namespace cl {

// One day's reward. `sprite` is the number of the drawn picture (RewardPicture) shown with it.
struct Reward {
    std::string unit;
    int reward = 0;
    int sprite = 0;
};

enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

// Subscribers by number, so that one can leave without comparing functions.
template <class... Args>
class Signal {
public:
    int subscribe(std::function<void(Args...)> fn) {
        subs_.push_back({++next_, std::move(fn)});
        return next_;
    }
    void unsubscribe(int id) {
        std::erase_if(subs_, [id](const auto& s) { return s.first == id; });
    }
    void raise(Args... args) const {
        auto copy = subs_;  // a subscriber may leave while it runs
        for (auto& s : copy) s.second(args...);
    }

private:
    std::vector<std::pair<int, std::function<void(Args...)>>> subs_;
    int next_ = 0;
};

// The single-instance base: the calendar's own time, taken from the device's clock at start and
// after each resume and advanced every frame by the window.
class DailyRewardsCore : public Behaviour {
public:
    bool isSingleton = true;
    std::string errorMessage;
    bool isErrorConnect = false;
    WallTime now;
    int maxRetries = 3;  // not read by any operation
    Signal<bool, std::string> onInitialize;
    bool isInitialized = false;

    // Called every frame by the window: adds the unscaled frame time to now, or, when the game
    // came back to the front since the last frame, takes the device's time again and re-checks.
    void TickTime();
    static std::string GetFormattedTime(double spanSeconds);
    // Counts the resumes seen, so the window knows to refresh.
    std::uint64_t resumeCount() const { return resumeCount_; }

    // A copy made by a later load of the calendar's scene: it removes itself and does nothing.
    bool isDuplicate() const { return duplicate_; }

protected:
    bool claimSingleton();  // false for a copy, which is on its way out
    void syncClock();       // now = the device's local time
    virtual void onResume() {}

private:
    bool duplicate_ = false;
    std::uint64_t clockResumes_ = 0;
    std::uint64_t resumeCount_ = 0;
};

class DailyRewards : public DailyRewardsCore {
    CL_COMPONENT(DailyRewards)
public:
    static constexpr const char* LAST_REWARD_TIME = "LastRewardTime";
    static constexpr const char* LAST_REWARD = "LastReward";
    static constexpr const char* DEBUG_TIME = "DebugTime";
    static constexpr const char* FMT = "O";

    std::vector<Reward> rewards;
    WallTime lastRewardTime;
    int availableReward = 0;
    int lastReward = 0;
    bool keepOpen = true;
    Signal<int> onClaimPrize;
    double debugTime = 0.0;  // seconds added to now (testing)

    void CheckRewards();
    void ClaimPrize();
    Reward GetReward(int day) const;
    double GetTimeDifference() const;  // seconds until the next claim
    void Reset();

    // The calendar of this game, if one was made.
    static Ref<DailyRewards> instance(Engine& engine);

protected:
    void awake() override;
    void start() override;
    void onResume() override { CheckRewards(); }

private:
    WallTime shifted() const { return now.plusSeconds(debugTime); }
};

// Adds every claimed amount to "MY_REWARD_KEY" while enabled.
class IntegrationDailyRewards : public Behaviour {
    CL_COMPONENT(IntegrationDailyRewards)
protected:
    void start() override { subscribe(); }
    void onShown() override { subscribe(); }
    void onHidden() override { unsubscribe(); }
    void onDestroy() override { unsubscribe(); }

private:
    void subscribe();
    void unsubscribe();
    Ref<DailyRewards> source_;
    int subscription_ = 0;
};

}  // namespace cl
