// Level selection: unlock state per mode, the grids' locks and shine, and the road into a level.
#include "frontend/LevelSelectionScript_.h"

#include "frontend/SceneLoading.h"
#include "platform/anim/AnimationController.h"
#include "frontend/Panels.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Effects.h"
#include "platform/ui/Widgets.h"
#include "services/AdService.h"
#include "services/AnalyticsEvents.h"
#include "services/NetworkGuard.h"
#include "state/GameManager.h"

namespace cl {

// One instance is held per engine, so a later component that wakes takes the place of the earlier
// one.
void LevelSelectionScript_::awake() { instance(engine()) = this; }

void LevelSelectionScript_::start() {
    if (totalEarningTxt)
        totalEarningTxt->text = balanceText(engine().service<SaveStore>().ReadInt("TotalEarning"));
    startSequence(AnimatorOff());
    CheckLocking();
}

// Gives null for a value outside the three modes, so callers test the result before using it.
std::vector<SceneObject>* LevelSelectionScript_::buttons(ModeSelected mode) {
    switch (mode) {
        case ModeSelected::OffroadWorld: return &TotalLevels;
        case ModeSelected::Parking: return &TotalParkingLevels;
        case ModeSelected::CityMode: return &TotalLevelsCity;
    }
    return nullptr;
}

// Points at the mode's own copy of the unlocked count. CheckLocking fills it from the store, and
// UnlockLevel and LoadLevel read it without going back there, so CheckLocking has to run first for
// the selected mode.
int* LevelSelectionScript_::unlockedField(ModeSelected mode) {
    switch (mode) {
        case ModeSelected::OffroadWorld: return &LevelIndexOffroad;
        case ModeSelected::Parking: return &ParkingLevelIndex;
        case ModeSelected::CityMode: return &CityLevelIndex;
    }
    return nullptr;
}

void LevelSelectionScript_::CheckLocking() {
    ModeSelected mode = GameManager::Instance(engine()).SelectedMode_;
    std::vector<SceneObject>* list = buttons(mode);
    int* field = unlockedField(mode);
    if (!list || !field) {
        log::error(str("LevelSelectionScript_: mode ", static_cast<int>(mode), " is not a game mode; nothing opened"));
        return;
    }
    SaveStore& s = engine().service<SaveStore>();
    const std::string& key = GameManager::Instance(engine()).levelUnlockedKey(mode);
    int unlocked = s.ReadInt(key);
    // After the mode's last level the results screen counts one past it; every mode is pulled
    // back to its last button, so the shine and the grid never look past the list.
    int last = static_cast<int>(list->size()) - 1;
    // With 5 buttons last is 4: a stored 5 is written back as 4. Completing level 4 again raises
    // it to 5, and the next check lowers it once more. An empty list gives last = -1, and the test
    // on last keeps that from being stored.
    if (unlocked == 0)
        s.WriteInt(key, 0);
    else if (unlocked > last && last >= 0)
        s.WriteInt(key, last);
    *field = s.ReadInt(key);
    // The count is also the index of the newest open level: 2 means buttons 0, 1 and 2 are open
    // and button 2 shines. A negative count or an empty list ends in the warning.
    if (*field >= 0 && *field < static_cast<int>(list->size())) {
        SceneObject button = (*list)[*field];
        if (auto* shine = button.alive() ? button.getComponent<ShineEffect>() : nullptr) {
            shine->setEnabled(true);
            shine->Play();
        }
    } else {
        log::warn(str("LevelSelectionScript_: ", modeName(mode), " unlocked count ", *field, " has no button of its ",
                      list->size(), "; nothing shines"));
    }
    // Comes after the field is set, since the locks are taken off according to it.
    UnlockLevel();
}

void LevelSelectionScript_::UnlockLevel() {
    ModeSelected mode = GameManager::Instance(engine()).SelectedMode_;
    std::vector<SceneObject>* list = buttons(mode);
    int* field = unlockedField(mode);
    if (!list || !field) return;
    // The bound includes the count itself, so a count of 0 still opens the first button. Locks are
    // hidden here and never put back, so the grid must start with them shown. The lock has to be
    // the button's first child.
    for (int i = 0; i <= *field && i < static_cast<int>(list->size()); ++i) {
        const SceneObject& b = (*list)[i];
        if (b.alive() && b.childCount() > 0) b.child(0).hide();  // the lock overlay
    }
}

void LevelSelectionScript_::ClickSound() {
    if (auto* src = object().getComponent<AudioSource>())
        src->playOneShot(Click);
    else
        log::warn(str("LevelSelectionScript_: no audio source on ", object().path(), " for the click"));
}

// LvlIndex counts from 0, like the buttons and the stored indices.
void LevelSelectionScript_::LoadLevel(int LvlIndex) {
    ClickSound();
    ModeSelected mode = GameManager::Instance(engine()).SelectedMode_;
    int* field = unlockedField(mode);
    if (!field) {
        log::error(str("LevelSelectionScript_: mode ", static_cast<int>(mode), " is not a game mode; no level loaded"));
        return;
    }
    // With a count of 2, level 2 loads and level 3 brings up the lock panel, leaving the stored
    // index as it was.
    if (LvlIndex > *field) {
        setShownIfSet(LockPanel, true);
        return;
    }
    setShownIfSet(LoadingPanel, true);
    setShownIfSet(LockPanel, false);
    // The results screen compares this index with the unlocked count to decide whether a new level
    // opens, and its Next button counts on from it.
    engine().service<SaveStore>().WriteInt(GameManager::Instance(engine()).levelIndexKey(mode), LvlIndex);
    // City levels have a scene of their own; off-road and parking share the other one.
    startSequence(mode == ModeSelected::CityMode ? LoadGamePlayCity() : LoadGamePlay());
    if (mode == ModeSelected::OffroadWorld && hasNetwork(engine()))
        AnalyticsEvents::LevelSelect(engine(), std::to_string(LvlIndex));
}

TimedSequence LevelSelectionScript_::LoadGamePlay() { return loadAfterAds("Game_PlayScene"); }

TimedSequence LevelSelectionScript_::LoadGamePlayCity() { return loadAfterAds("Game_PlayCity"); }

// Two seconds behind the loading panel, the interstitial and banner 1, two more, then the load.
TimedSequence LevelSelectionScript_::loadAfterAds(std::string sceneName) {
    // sceneName is taken by value, so the sequence still owns the text after each wait, when the
    // caller's string may be gone.
    co_await waitSeconds(2.0f);
    AdService& a = ads(*this);
    a.ShowInterstitial();
    a.ShowBanner(1);
    co_await waitSeconds(2.0f);
    LoadScene(sceneName);
}

// The name is copied into the sequence, so the caller's reference need not outlive this call.
void LevelSelectionScript_::LoadScene(const std::string& sceneName) { startSequence(LoadSceneAsync(sceneName)); }

// A scene that cannot be loaded leaves the player on the grid, not behind the loading cover.
TimedSequence LevelSelectionScript_::LoadSceneAsync(std::string sceneName) {
    // There is no co_await in this function, so the bar is emptied and the load requested as soon
    // as it is called; the returned sequence then follows the load.
    if (progressBar) progressBar->setFillAmount(0.0f);
    // The callback may run after this component is gone, so it holds a Ref and tests it instead of
    // capturing this.
    Ref<LevelSelectionScript_> self(this);
    return followLoad(engine().scenes().loadAsync(sceneName), progressBar, [self, sceneName] {
        log::error(str("LevelSelectionScript_: the scene \"", sceneName,
                       "\" could not be loaded; staying on level selection"));
        if (LevelSelectionScript_* me = self.get()) setShownIfSet(me->LoadingPanel, false);
    });
}

TimedSequence LevelSelectionScript_::AnimatorOff() {
    // The panel is looked up after the wait, because it may have been destroyed during those 4.5
    // seconds.
    co_await waitSeconds(4.5f);
    if (auto* anim = PickAndDropLvlPanel.alive() ? PickAndDropLvlPanel.getComponent<AnimationController>() : nullptr)
        anim->setEnabled(false);
}

void LevelSelectionScript_::BackBtn() {
    // Hides the first grid found shown and stops there, so one press closes at most one grid. The
    // panels below are switched even when none was shown.
    for (const SceneObject* grid : {&PickAndDropLvlPanel, &ParkingLvlPanel, &CityLvlPanel}) {
        if (grid->alive() && grid->shownSelf()) {
            grid->hide();
            break;
        }
    }
    setShownIfSet(LevelSelectionPanel, false);
    setShownIfSet(ModePanel, true);
    setShownIfSet(Modescript, true);
}

}  // namespace cl
