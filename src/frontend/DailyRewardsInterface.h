#pragma once
// The daily-rewards window, on the calendar's own object (so it lives as long as the calendar):
// the scrolling list of days, the claim and close buttons, the countdown, the reward panel and
// the debug buttons. DailyRewardUI is one day of the list.

#include <vector>

#include "frontend/DailyRewards.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class Button;
class Image;
class Label;
class MainMenuScript_;
class RewardPicture;
class ScrollView;

// Whether the calendar's debug buttons may show outside a debug build (the --debug-rewards
// switch): an engine service, absent when off.
struct DailyRewardsDebugSwitch {
    bool on = false;
};

class DailyRewardUI : public Behaviour {
    CL_COMPONENT(DailyRewardUI)
public:
    bool showRewardName = false;
    Ref<Label> textDay;
    Ref<Label> textReward;
    Ref<Image> imageRewardBackground;
    Ref<RewardPicture> imageReward;
    Color colorClaim{0.18f, 0.66f, 0.31f, 1.0f};
    Ref<Label> ClaimStatus_txt_;
    int day = 0;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    void Initialize();
    void Refresh();

protected:
    void awake() override;

private:
    Color colorUnclaimed{1, 1, 1, 1};
};

class DailyRewardsInterface : public Behaviour {
    CL_COMPONENT(DailyRewardsInterface)
public:
    SceneObject canvas;
    SceneObject dailyRewardTemplate;
    bool isDebug = false;
    SceneObject panelDebug;
    Ref<Button> buttonAdvanceDay;
    Ref<Button> buttonAdvanceHour;
    Ref<Button> buttonReset;
    Ref<Button> buttonReloadScene;
    SceneObject panelReward;
    Ref<Label> textReward_;
    Ref<Button> buttonCloseReward;
    Ref<RewardPicture> imageReward;
    Ref<Button> buttonClaim;
    Ref<Button> buttonClose;
    Ref<Button> buttonCloseWindow;
    Ref<Label> textTimeDue;
    SceneObject dailyRewardsGroup;
    Ref<ScrollView> scrollRect;
    // The menu's controller. The calendar outlives the menu scene it was made in; once that
    // controller is gone the live one of the scene now loaded is used.
    Ref<MainMenuScript_> mainmenu_;

    void UpdateUI();
    void SnapToReward();

    // The window of this game's calendar, or none.
    static SceneObject liveWindow(Engine& engine);
    const std::vector<Ref<DailyRewardUI>>& entries() const { return dailyRewardsUI; }
    bool debugShown() const;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onShown() override;
    void onHidden() override;

private:
    bool live() const;  // false on a copy of the calendar that removes itself
    void subscribe();
    void unsubscribe();
    void onInitialize(bool error);
    void onClaimPrize(int day);
    void countdown();
    void claim();
    void close();
    void closeRewardPanel();
    void openProfileOnFirstRun();
    MainMenuScript_* menu();
    void bind(const Ref<Button>& button, void (DailyRewardsInterface::*op)());
    void advance(double seconds);
    void resetDebug();
    void reloadScene();

    bool readyToClaim = false;
    std::vector<Ref<DailyRewardUI>> dailyRewardsUI;
    Ref<DailyRewards> dailyRewards;
    int initSub_ = 0, claimSub_ = 0;
    std::uint64_t resumesSeen_ = 0;
    bool built_ = false;
};

void registerDailyRewardsTypes(TypeRegistry& r);

}  // namespace cl
