/*
 * Carries the player from the mode buttons to a level grid, or back to the garage. A press plays a
 * transition and starts a timed sequence, which waits and then swaps the panels and their script
 * objects. On the way forward the sequence also writes the chosen mode to GameManager before it
 * has the live LevelSelectionScript_ run CheckLocking, and that order must hold.
 */
#include "frontend/ModeSelectionScript_.h"

#include "frontend/LevelSelectionScript_.h"
#include "frontend/Panels.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Effects.h"
#include "platform/ui/Widgets.h"
#include "state/GameManager.h"

namespace cl {

// Set once: the label is not refreshed when the panel comes back.
void ModeSelectionScript_::start() {
    if (totalEarningTxt)
        totalEarningTxt->text = balanceText(engine().service<SaveStore>().ReadInt("TotalEarning"));
}

void ModeSelectionScript_::SelectMode(int ModeIndex) {
    if (transitionNext) transitionNext->play(0.0f);
    startSequence(ModeSelected_(ModeIndex));
}

// Nothing changes during the first 1.5 seconds: SelectedMode, the game mode and the panels are
// written after the wait. Button 2, for example, shows ParkingLvlPanel and sets
// ModeSelected::Parking.
TimedSequence ModeSelectionScript_::ModeSelected_(int ModeIndex) {
    co_await waitSeconds(1.5f);
    SelectedMode = ModeIndex;
    GameManager& gm = GameManager::Instance(engine());
    if (SelectedMode == 1) {
        setShownIfSet(PickAndDropLvlPanel, true);
        gm.SelectedMode_ = ModeSelected::OffroadWorld;
    } else if (SelectedMode == 2) {
        setShownIfSet(ParkingLvlPanel, true);
        gm.SelectedMode_ = ModeSelected::Parking;
    } else if (SelectedMode == 3) {
        setShownIfSet(CityModePnl_, true);
        gm.SelectedMode_ = ModeSelected::CityMode;
    } else {
        log::warn(str("ModeSelectionScript_: no mode has button number ", SelectedMode, "; no grid shown"));
    }
    setShownIfSet(MSelectionPanel, false);
    setShownIfSet(MScript, false);  // this sequence's host: the step runs to its end
    setShownIfSet(LSelectionPanel, true);
    setShownIfSet(LScript, true);
    // Looked up after LScript is shown. With no live instance the panels stay switched and
    // CheckLocking is skipped.
    if (LevelSelectionScript_* level = LevelSelectionScript_::instance(engine()).get())
        level->CheckLocking();
    else
        log::error("ModeSelectionScript_: no level selection controller is live; the grid stays locked");
}

void ModeSelectionScript_::BackBtn() {
    if (transition) transition->play(0.0f);
    startSequence(VehicalSelectionReturn_());
}

TimedSequence ModeSelectionScript_::VehicalSelectionReturn_() {
    co_await waitSeconds(0.5f);
    // Sounds half a second after the press, together with the panel swap.
    if (Click) Click->playOneShot(Click->clip);
    setShownIfSet(MSelectionPanel, false);
    setShownIfSet(MScript, false);
    setShownIfSet(VSelecionPanel, true);
    setShownIfSet(VScript, true);
}

void ModeSelectionScript_::InhouseAd() {
    if (InhouseAdUrl.empty()) {
        log::warn("ModeSelectionScript_: no address set for InhouseAd");
        return;
    }
    engine().service<Device>().openUrl(InhouseAdUrl);
}

}  // namespace cl
