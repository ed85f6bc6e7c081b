/*
 * Drives the daily-rewards window from the calendar on the same object. awake() hides the canvas
 * and subscribes to the calendar's signals, start() builds one entry per reward and wires the
 * buttons, and onInitialize() decides whether the canvas appears. From then on update() advances
 * the calendar's clock, and countdown() either writes the waiting text or refreshes the list once
 * the wait is over. UpdateUI() is where the calendar's state becomes entry states, button
 * visibility and readyToClaim, the flag that pauses the countdown. A claim goes out through
 * ClaimPrize(), and its result comes back through onClaimPrize(), which pays it into the save.
 */
#include "frontend/DailyRewardsInterface.h"

#include <algorithm>

#include "frontend/MainMenuScript_.h"
#include "frontend/ProfilePictures.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"
#include "state/GameManager.h"

namespace cl {

// --- one day of the list ---------------------------------------------------------------------------------

void DailyRewardUI::awake() {
    // The background's own colour is kept before Refresh() first paints over it; taken later, it
    // could already be colorClaim and the unclaimed look would be lost.
    if (Image* bg = imageRewardBackground.get()) colorUnclaimed = bg->color;
}

// An amount of 1 or more is written as a number, with the unit only when showRewardName is set:
// 500 and "coins" give "500 coins" or just "500". An amount of 0 shows the unit alone, which suits
// a reward that is a thing and not a sum.
void DailyRewardUI::Initialize() {
    if (textDay) textDay->text = "Day " + std::to_string(day);
    if (textReward) {
        if (reward.reward >= 1)
            textReward->text = showRewardName ? std::to_string(reward.reward) + " " + reward.unit
                                              : std::to_string(reward.reward);
        else
            textReward->text = reward.unit;
    }
    if (imageReward) imageReward->picture = reward.sprite;
}

// Starts from the unavailable look and overrides it for the other two states. Available and
// claimed days share colorClaim, so only the status text tells them apart.
void DailyRewardUI::Refresh() {
    Image* bg = imageRewardBackground.get();
    const char* status = "UNAVAILABLE";
    Color colour = colorUnclaimed;
    if (state == DailyRewardState::UNCLAIMED_AVAILABLE) {
        status = "AVAILABLE";
        colour = colorClaim;
    } else if (state == DailyRewardState::CLAIMED) {
        status = "CLAIMED";
        colour = colorClaim;
    }
    if (bg) bg->color = colour;
    if (ClaimStatus_txt_) ClaimStatus_txt_->text = status;
}

// --- the window ----------------------------------------------------------------------------------------------

bool DailyRewardsInterface::live() const { return dailyRewards && !dailyRewards->isDuplicate(); }

// Goes through DailyRewards::instance() and not a search for windows, so a duplicate's canvas is
// not picked up by mistake. With no calendar, or no window on its object, the result is an empty
// SceneObject that callers must test.
SceneObject DailyRewardsInterface::liveWindow(Engine& engine) {
    DailyRewards* d = DailyRewards::instance(engine).get();
    auto* w = d ? d->object().getComponent<DailyRewardsInterface>() : nullptr;
    return w ? w->canvas : SceneObject{};
}

// With NDEBUG defined, isDebug is not enough: the switch service must also exist and be on.
// Without NDEBUG, isDebug alone decides.
bool DailyRewardsInterface::debugShown() const {
#ifdef NDEBUG
    auto* sw = engine().services().find<DailyRewardsDebugSwitch>();
    return isDebug && sw && sw->on;
#else
    return isDebug;
#endif
}

// A duplicate leaves before touching the canvas or the signals. The live window subscribes here
// and not in start(), so that an onInitialize raised between the two is heard.
void DailyRewardsInterface::awake() {
    dailyRewards = object().getComponent<DailyRewards>();
    if (!live()) return;
    setShownIfSet(canvas, false);
    subscribe();
}

// Restores what onHidden() dropped. Following awake() directly it changes nothing, because
// subscribe() returns when initSub_ is already set.
void DailyRewardsInterface::onShown() {
    if (live()) subscribe();
}

void DailyRewardsInterface::onHidden() { unsubscribe(); }

// Signal numbers its subscribers from 1, so 0 can mean "not subscribed". The guard matters beyond
// tidiness: a second claim handler would pay each reward twice. Handlers go through a Ref because
// raise() walks a copy of the list and may still call one that has just unsubscribed.
void DailyRewardsInterface::subscribe() {
    DailyRewards* d = dailyRewards.get();
    if (!d || initSub_) return;
    Ref<DailyRewardsInterface> self(this);
    initSub_ = d->onInitialize.subscribe([self](bool error, const std::string&) {
        if (auto* me = self.get()) me->onInitialize(error);
    });
    claimSub_ = d->onClaimPrize.subscribe([self](int day) {
        if (auto* me = self.get()) me->onClaimPrize(day);
    });
}

// The numbers are cleared even when the calendar is gone; otherwise a leftover value would make
// subscribe() refuse later.
void DailyRewardsInterface::unsubscribe() {
    if (DailyRewards* d = dailyRewards.get()) {
        if (initSub_) d->onInitialize.unsubscribe(initSub_);
        if (claimSub_) d->onClaimPrize.unsubscribe(claimSub_);
    }
    initSub_ = claimSub_ = 0;
}

void DailyRewardsInterface::start() {
    if (!live()) return;
    DailyRewards& d = *dailyRewards;
    if (!built_) {
        built_ = true;
        // Days count from 1, the same numbering that GetReward(), availableReward and lastReward
        // use, so 0 is free to match no entry.
        for (int day = 1; day <= static_cast<int>(d.rewards.size()); ++day) {
            SceneObject copy = engine().instantiate(dailyRewardTemplate, dailyRewardsGroup);
            if (!copy) break;
            copy.setName("Day" + std::to_string(day));
            copy.setLocalScale(glm::vec3(1.0f));
            copy.show();
            auto* ui = copy.getComponent<DailyRewardUI>();
            if (!ui) {
                log::error("DailyRewardsInterface: the day template has no DailyRewardUI");
                break;
            }
            ui->day = day;
            ui->reward = d.GetReward(day);
            ui->Initialize();
            dailyRewardsUI.push_back(ui);
        }
        // Hidden only after the loop, since the entries are copied from it; each copy is shown on
        // its own above.
        setShownIfSet(dailyRewardTemplate, false);
    }
    setShownIfSet(panelDebug, debugShown());
    if (buttonClose) buttonClose->object().hide();
    bind(buttonClaim, &DailyRewardsInterface::claim);
    bind(buttonClose, &DailyRewardsInterface::close);
    bind(buttonCloseWindow, &DailyRewardsInterface::close);
    bind(buttonCloseReward, &DailyRewardsInterface::closeRewardPanel);
    // Listeners are added only when debugging is allowed, so a debug button left visible in the
    // layout still does nothing otherwise.
    if (debugShown()) {
        // Debug buttons, each only if placed.
        if (buttonAdvanceDay) buttonAdvanceDay->onClick.addListener([self = Ref<DailyRewardsInterface>(this)](const OpArg&) {
            if (auto* me = self.get()) me->advance(86400.0);
        });
        if (buttonAdvanceHour) buttonAdvanceHour->onClick.addListener([self = Ref<DailyRewardsInterface>(this)](const OpArg&) {
            if (auto* me = self.get()) me->advance(3600.0);
        });
        bind(buttonReset, &DailyRewardsInterface::resetDebug);
        bind(buttonReloadScene, &DailyRewardsInterface::reloadScene);
    }
    // Resumes up to this point are covered by the UpdateUI() below, so the first update() does not
    // refresh again for them.
    resumesSeen_ = d.resumeCount();
    UpdateUI();
}

// A button missing from the layout is skipped, which makes each bound button optional. The
// listener holds a Ref, so a click after the window is gone has no effect.
void DailyRewardsInterface::bind(const Ref<Button>& button, void (DailyRewardsInterface::*op)()) {
    if (!button) return;
    button->onClick.addListener([self = Ref<DailyRewardsInterface>(this), op](const OpArg&) {
        if (auto* me = self.get()) (me->*op)();
    });
}

// On error the canvas stays as awake() left it, hidden. The available day is read before
// UpdateUI() runs CheckRewards() again, so the choice to show rests on the value that came with
// the signal. With keepOpen the window appears even when nothing can be claimed.
void DailyRewardsInterface::onInitialize(bool error) {
    if (error) return;
    DailyRewards* d = dailyRewards.get();
    if (!d) return;
    int available = d->availableReward;
    UpdateUI();
    setShownIfSet(canvas, d->keepOpen || available > 0);
    SnapToReward();
    countdown();
}

// With lastReward 2 and availableReward 3, days 1 and 2 become claimed, day 3 available and day 4
// onwards unavailable. The available test comes first, so it wins if a day would satisfy both. A
// day without a list entry never makes the window claimable.
void DailyRewardsInterface::UpdateUI() {
    DailyRewards* d = dailyRewards.get();
    if (!d) return;
    d->CheckRewards();
    bool claimable = false;
    for (const Ref<DailyRewardUI>& r : dailyRewardsUI) {
        DailyRewardUI* ui = r.get();
        if (!ui) continue;
        if (ui->day == d->availableReward) {
            ui->state = DailyRewardState::UNCLAIMED_AVAILABLE;
            claimable = true;
        } else if (ui->day <= d->lastReward) {
            ui->state = DailyRewardState::CLAIMED;
        } else {
            ui->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
        }
        ui->Refresh();
    }
    // The two buttons take turns, so buttonClose is out of reach while a reward waits;
    // buttonCloseWindow is not affected.
    if (buttonClaim) setShownIfSet(buttonClaim->object(), claimable);
    if (buttonClose) setShownIfSet(buttonClose->object(), !claimable);
    if (claimable) {
        SnapToReward();
        if (textTimeDue) textTimeDue->text = "You can claim your reward!";
    }
    readyToClaim = claimable;
}

void DailyRewardsInterface::SnapToReward() {
    if (!scrollRect || dailyRewardsUI.empty() || !dailyRewards) return;
    // lastReward counts from 1 and the list from 0, so it already points at the next day: 2 gives
    // index 2, which is day 3. Past the end it is clamped to the last entry.
    int index = std::clamp(dailyRewards->lastReward, 0, static_cast<int>(dailyRewardsUI.size()) - 1);
    DailyRewardUI* ui = dailyRewardsUI[static_cast<std::size_t>(index)].get();
    SceneObject group = dailyRewardsGroup;
    if (!ui || !group) return;
    // The list reads from the top (day 1) down, and a vertical position of 1 is its top: the
    // entry's share of the way down, turned round, brings it into view.
    int children = group.childCount();
    // The place among the group's children is used, not the list index, so other children in the
    // group are counted too. Third of 7 children: 2 / 6 is 0.33 down, a scroll position of 0.67. A
    // single child gives 0 and avoids dividing by zero.
    int position = ui->object().siblingIndex();
    float down = children > 1 ? static_cast<float>(position) / static_cast<float>(children - 1) : 0.0f;
    scrollRect->setVerticalNormalizedPosition(1.0f - down);
}

// The clock moves first, so the resume check and the countdown both work from this frame's time.
// Several resumes since the last frame cost one refresh.
void DailyRewardsInterface::update() {
    if (!live()) return;
    DailyRewards& d = *dailyRewards;
    d.TickTime();
    if (d.resumeCount() != resumesSeen_) {
        // Back after a while away: the calendar re-checked; show what it found.
        resumesSeen_ = d.resumeCount();
        UpdateUI();
    }
    countdown();
}

void DailyRewardsInterface::countdown() {
    if (readyToClaim || !dailyRewards) return;
    double left = dailyRewards->GetTimeDifference();
    if (left > 0.0) {
        if (textTimeDue)
            textTimeDue->text = "Come back in " + DailyRewardsCore::GetFormattedTime(left) + " for your next reward";
        return;
    }
    // Only provisional: UpdateUI() sets the flag again from what CheckRewards() finds. If no
    // listed day is available it falls back to false and the next frame tries again.
    readyToClaim = true;
    UpdateUI();
    SnapToReward();
}

MainMenuScript_* DailyRewardsInterface::menu() {
    if (MainMenuScript_* m = mainmenu_.get()) return m;
    // The menu scene was loaded again since the calendar was made: the live controller.
    MainMenuScript_* live = engine().findComponent<MainMenuScript_>(true);
    // A search that finds nothing stores null, so the next call searches again; callers must
    // handle null.
    mainmenu_ = live;
    return live;
}

// Opens the profile while the saved value is 0. Nothing is written here, so each claim or close
// opens it again until a nonzero value is stored elsewhere.
void DailyRewardsInterface::openProfileOnFirstRun() {
    if (engine().service<SaveStore>().ReadInt(GameManager::Instance(engine()).AvatarSet_) != 0) return;
    if (MainMenuScript_* m = menu()) m->OnAvatarPnl_Open_();
    else log::warn("DailyRewardsInterface: no main menu to open the profile on");
}

// The refresh follows ClaimPrize() so that the list is marked from the calendar's state after the
// claim.
void DailyRewardsInterface::claim() {
    openProfileOnFirstRun();
    if (DailyRewards* d = dailyRewards.get()) d->ClaimPrize();
    readyToClaim = false;
    UpdateUI();
}

void DailyRewardsInterface::onClaimPrize(int day) {
    DailyRewards* d = dailyRewards.get();
    if (!d) return;
    Reward r = d->GetReward(day);
    setShownIfSet(panelReward, true);
    if (imageReward) imageReward->picture = r.sprite;
    if (textReward_)
        textReward_->text = r.reward >= 1 ? "You got " + std::to_string(r.reward) + " " + r.unit + "!"
                                          : "You got " + r.unit + "!";
    // The amount is added whatever the unit says: 1000 saved and a reward of 500 give 1500, and a
    // reward of 0 leaves the total as it was.
    SaveStore& s = engine().service<SaveStore>();
    s.WriteInt("TotalEarning", s.ReadInt("TotalEarning") + r.reward);
}

// Dismissing the reward also closes the whole window unless keepOpen is set.
void DailyRewardsInterface::closeRewardPanel() {
    setShownIfSet(panelReward, false);
    setShownIfSet(canvas, dailyRewards && dailyRewards->keepOpen);
}

// Hides the window regardless of keepOpen, which counts only at initialization and after the
// reward panel.
void DailyRewardsInterface::close() {
    openProfileOnFirstRun();
    setShownIfSet(canvas, false);
}

// Shifts add up in debugTime and leave now alone: two presses of the day button make 172800
// seconds.
void DailyRewardsInterface::advance(double seconds) {
    if (DailyRewards* d = dailyRewards.get()) d->debugTime += seconds;
    UpdateUI();
}

// The list is not redrawn here. Clearing readyToClaim lets countdown() run on the next update(),
// and that refreshes it once no waiting time is left.
void DailyRewardsInterface::resetDebug() {
    DailyRewards* d = dailyRewards.get();
    if (!d) return;
    d->Reset();
    d->debugTime = 0.0;
    d->lastRewardTime = WallTime{-62135596800.0, 0};  // 0001-01-01T00:00:00
    readyToClaim = false;
}

void DailyRewardsInterface::reloadScene() {
    std::string scene = engine().scenes().activeScene();
    engine().scenes().load(scene);
}

// The strings are the names content uses, so they must stay put when a C++ member is renamed.
void registerDailyRewardsTypes(TypeRegistry& r) {
    registerRecord<Reward>("Reward")
        .field("unit", &Reward::unit)
        .field("reward", &Reward::reward)
        .field("sprite", &Reward::sprite);
    using D = DailyRewards;
    // The first three fields are inherited, so their plain member pointers have the type of
    // DailyRewardsCore; the casts turn them into pointers to members of DailyRewards. Running
    // state such as availableReward, lastReward and debugTime is not offered to content.
    r.add<D>("DailyRewards")
        .field("isSingleton", static_cast<bool D::*>(&D::isSingleton))
        .field("errorMessage", static_cast<std::string D::*>(&D::errorMessage))
        .field("isErrorConnect", static_cast<bool D::*>(&D::isErrorConnect))
        .field("rewards", &D::rewards)
        .field("keepOpen", &D::keepOpen)
        .op("CheckRewards", &D::CheckRewards)
        .op("ClaimPrize", &D::ClaimPrize)
        .op("Reset", &D::Reset);
    using W = DailyRewardsInterface;
    // The calendar reference is not a field because awake() finds it on the same object. The click
    // handlers are not operations either: start() binds them in code.
    r.add<W>("DailyRewardsInterface")
        .field("canvas", &W::canvas)
        .field("dailyRewardTemplate", &W::dailyRewardTemplate)
        .field("isDebug", &W::isDebug)
        .field("panelDebug", &W::panelDebug)
        .field("buttonAdvanceDay", &W::buttonAdvanceDay)
        .field("buttonAdvanceHour", &W::buttonAdvanceHour)
        .field("buttonReset", &W::buttonReset)
        .field("buttonReloadScene", &W::buttonReloadScene)
        .field("panelReward", &W::panelReward)
        .field("textReward_", &W::textReward_)
        .field("buttonCloseReward", &W::buttonCloseReward)
        .field("imageReward", &W::imageReward)
        .field("buttonClaim", &W::buttonClaim)
        .field("buttonClose", &W::buttonClose)
        .field("buttonCloseWindow", &W::buttonCloseWindow)
        .field("textTimeDue", &W::textTimeDue)
        .field("dailyRewardsGroup", &W::dailyRewardsGroup)
        .field("scrollRect", &W::scrollRect)
        .field("mainmenu_", &W::mainmenu_)
        .op("UpdateUI", &W::UpdateUI)
        .op("SnapToReward", &W::SnapToReward);
    using U = DailyRewardUI;
    // day, reward and state are left out since the window fills them in for each copy.
    r.add<U>("DailyRewardUI")
        .field("showRewardName", &U::showRewardName)
        .field("textDay", &U::textDay)
        .field("textReward", &U::textReward)
        .field("imageRewardBackground", &U::imageRewardBackground)
        .field("imageReward", &U::imageReward)
        .field("colorClaim", &U::colorClaim)
        .field("ClaimStatus_txt_", &U::ClaimStatus_txt_);
    r.add<IntegrationDailyRewards>("IntegrationDailyRewards");
}

}  // namespace cl
