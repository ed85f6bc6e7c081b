#pragma once
// Mode selection, between the garage and the level grids: a mode button sets the game mode in
// memory and opens that mode's grid; Back returns to the garage.

#include <string>

#include "platform/core/Object.h"

namespace cl {

class AudioSource;
class Label;
class ScreenTransition;

class ModeSelectionScript_ : public Behaviour {
    CL_COMPONENT(ModeSelectionScript_)
public:
    // --- fields, in the order the designers know them ---
    Ref<AudioSource> Click;
    SceneObject VSelecionPanel;
    SceneObject MSelectionPanel;
    SceneObject LSelectionPanel;
    SceneObject VScript;
    SceneObject MScript;
    SceneObject LScript;
    SceneObject PickAndDropLvlPanel;
    SceneObject ParkingLvlPanel;
    SceneObject CityModePnl_;
    Ref<ScreenTransition> transition;
    Ref<ScreenTransition> transitionNext;
    Ref<Label> totalEarningTxt;
    int SelectedMode = 0;
    std::string InhouseAdUrl;  // the store page of another title; only http and https are opened

    // Button numbers: 1 off-road, 2 parking, 3 city.
    void SelectMode(int ModeIndex);
    void BackBtn();
    void InhouseAd();

    TimedSequence ModeSelected_(int ModeIndex);
    TimedSequence VehicalSelectionReturn_();

protected:
    void start() override;
};

}  // namespace cl
