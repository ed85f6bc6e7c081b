// Main menu: the player's profile. The avatar panel (name, avatar, gender), the flag panel that
// follows it on a first run, and the name, avatar and flag on the menu.
#include "frontend/MainMenuScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"
#include "services/AdService.h"
#include "state/GameManager.h"

namespace cl {

namespace {

// Hides every element of a designer's list and shows the one at index. An index that the list
// does not hold (a damaged save, a button numbered past its list) is logged and nothing is shown.
void showOnly(const std::vector<SceneObject>& list, int index, const char* what) {
    for (const SceneObject& o : list) setShownIfSet(o, false);
    if (index >= 0 && index < static_cast<int>(list.size())) {
        setShownIfSet(list[static_cast<std::size_t>(index)], true);
        return;
    }
    if (!list.empty())
        log::error(str("MainMenuScript_: ", what, " ", index, " is outside the ", list.size(), " of the list"));
}

// A panel of pictures to choose from (avatars, flags): shown with the stored choice highlighted.
void openChoices(Engine& e, const SceneObject& panel, const std::vector<SceneObject>& highlights,
                 const std::string& key, const char* what) {
    setShownIfSet(panel, true);
    showOnly(highlights, e.service<SaveStore>().ReadInt(key), what);
}

// A picture chosen: highlighted, and stored at once.
void choose(Engine& e, const std::vector<SceneObject>& highlights, const std::string& key, int n, const char* what) {
    showOnly(highlights, n, what);
    e.service<SaveStore>().WriteInt(key, n);
}

}  // namespace

// On the menu the flag appears once the first profile has passed the flag step; until then no
// flag is shown, as none has been chosen.
void MainMenuScript_::showFlag() {
    Engine& e = engine();
    SaveStore& s = e.service<SaveStore>();
    const GameManager& gm = GameManager::Instance(e);
    if (s.ReadInt(gm.AvatarSet_) != 1) {
        for (const SceneObject& o : FlagSelectionProfile_) setShownIfSet(o, false);
        return;
    }
    showOnly(FlagSelectionProfile_, s.ReadInt(gm.FlagSelected_), "flag");
}

void MainMenuScript_::OnAvatarPnl_Open_() {
    openChoices(engine(), AvatarPnl_, AvatarSelectionButton_HighLight_, GameManager::Instance(engine()).AvatarSelected_,
                "avatar");
}

void MainMenuScript_::AvatarSelected_(int AvatarNumber_) {
    choose(engine(), AvatarSelectionButton_HighLight_, GameManager::Instance(engine()).AvatarSelected_, AvatarNumber_,
           "avatar button");
}

void MainMenuScript_::Gender_Buttons_(int Genderstatus) {
    engine().service<SaveStore>().WriteInt(GameManager::Instance(engine()).GenderSelected_, Genderstatus);
}

void MainMenuScript_::SaveInput() {
    if (!inputField) return;  // no field at all; an empty one still counts
    SaveStore& s = engine().service<SaveStore>();
    s.WriteString(GameManager::Instance(engine()).playerPrefKey, inputField->text);
    s.Flush();
}

void MainMenuScript_::LoadInput() {
    if (!displayText) return;
    SaveStore& s = engine().service<SaveStore>();
    const std::string& key = GameManager::Instance(engine()).playerPrefKey;
    displayText->text = s.Contains(key) ? s.ReadString(key) : "No data saved";
}

void MainMenuScript_::FinalDataSave_() {
    SaveInput();
    setShownIfSet(AvatarPnl_, false);
    showAvatar();
    LoadInput();
    int set = engine().service<SaveStore>().ReadInt(GameManager::Instance(engine()).AvatarSet_);
    if (set == 0) {
        setShownIfSet(fake_Loading_pnl_, true);
        startSequence(NextSelectFlag_());
    } else if (set == 1) {
        setShownIfSet(fake_Loading_pnl_, true);
        startSequence(AdOnDataCreat_());
    }
}

TimedSequence MainMenuScript_::NextSelectFlag_() {
    co_await waitSeconds(3.0f);
    setShownIfSet(fake_Loading_pnl_, false);
    ads(*this).ShowInterstitial();
    OnFlagSelect_Pnl_Open_();
}

TimedSequence MainMenuScript_::AdOnDataCreat_() {
    co_await waitSeconds(3.0f);
    setShownIfSet(fake_Loading_pnl_, false);
    ads(*this).ShowInterstitial();
}

void MainMenuScript_::OnFlagSelect_Pnl_Open_() {
    openChoices(engine(), FlagSelection_pnl_, FlagSelection_Button_HighLight_,
                GameManager::Instance(engine()).FlagSelected_, "flag");
}

void MainMenuScript_::OnFlag_Selected_(int AvatarNumber_) {
    choose(engine(), FlagSelection_Button_HighLight_, GameManager::Instance(engine()).FlagSelected_, AvatarNumber_,
           "flag button");
}

void MainMenuScript_::FinalDataSave_Flag_() {
    SaveStore& s = engine().service<SaveStore>();
    const GameManager& gm = GameManager::Instance(engine());
    setShownIfSet(FlagSelection_pnl_, false);
    if (s.ReadInt(gm.AvatarSet_) == 0) s.WriteInt(gm.AvatarSet_, 1);
    showOnly(FlagSelectionProfile_, s.ReadInt(gm.FlagSelected_), "flag");
}

}  // namespace cl
