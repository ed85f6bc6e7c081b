#pragma once
// Level selection: one grid of level buttons per mode, open up to the mode's unlocked count with
// the newest open level shining; an open level is stored for its mode and its gameplay scene is
// loaded behind a loading panel with a progress bar.

#include <string>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/core/InstanceSlot.h"
#include "platform/core/Object.h"
#include "state/ModeSelected.h"

namespace cl {

class AudioSource;
class Image;
class Label;

class LevelSelectionScript_ : public Behaviour {
    CL_COMPONENT(LevelSelectionScript_)
public:
    // --- fields, in the order the designers know them ---
    Ref<Image> progressBar;
    AudioClip Click;
    Ref<AudioSource> ButtonsSound;
    int LevelIndexOffroad = 0;
    int ParkingLevelIndex = 0;
    int CityLevelIndex = 0;
    std::vector<SceneObject> TotalLevels;
    std::vector<SceneObject> TotalParkingLevels;
    std::vector<SceneObject> TotalLevelsCity;
    SceneObject LockPanel;
    SceneObject LevelSelectionPanel;
    SceneObject PickAndDropLvlPanel;
    SceneObject CityLvlPanel;
    SceneObject ParkingLvlPanel;
    SceneObject ModePanel;
    SceneObject Modescript;
    SceneObject Levelselectionscript;
    SceneObject AdvertisementPanel;
    SceneObject LoadingPanel;
    static Ref<LevelSelectionScript_>& instance(Engine& engine) { return instanceSlot<LevelSelectionScript_>(engine); }
    Ref<Label> totalEarningTxt;

    void CheckLocking();
    void UnlockLevel();
    void LoadLevel(int LvlIndex);
    void BackBtn();
    void ClickSound();
    void LoadScene(const std::string& sceneName);

    TimedSequence LoadGamePlay();
    TimedSequence LoadGamePlayCity();
    TimedSequence AnimatorOff();

protected:
    void awake() override;
    void start() override;

private:
    TimedSequence LoadSceneAsync(std::string sceneName);
    TimedSequence loadAfterAds(std::string sceneName);
    // The current mode's button list and unlocked-count field; null for a mode that is not one.
    std::vector<SceneObject>* buttons(ModeSelected mode);
    int* unlockedField(ModeSelected mode);
};

}  // namespace cl
