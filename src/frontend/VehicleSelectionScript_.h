#pragma once
// The garage: the buses one at a time with their stat bars and price or "Own", buying one with
// coins, Next into mode selection and Back to the main menu. GarageCameraHandler shows the
// garage's controls a moment after the camera has moved into the garage.

#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/Asset.h"
#include "platform/core/InstanceSlot.h"
#include "platform/core/Object.h"

namespace cl {

class Camera;
class Image;
class Label;
class ScreenTransition;

class VehicleSelectionScript_ : public Behaviour {
    CL_COMPONENT(VehicleSelectionScript_)
public:
    // --- fields, in the order the designers know them ---
    AudioClip click;
    AudioClip clickEngine_;
    Ref<Camera> mainCamera;
    bool isLocked = false;
    Ref<Label> totalEarningTxt;
    Ref<Label> vehiclepricetxt;
    glm::vec3 cameraOffset{0.0f};
    int activeObjectIdx = 0;
    SceneObject rightButton;
    SceneObject leftButton;
    std::vector<SceneObject> vehicleList;
    std::vector<SceneObject> vehicles;
    std::vector<int> vehicleprice;  // shown, and charged for the buses after the third
    int Vehicle2Price = 0;
    int Vehicle3Price = 0;
    SceneObject insuficientCash;
    SceneObject unlockDialog;
    SceneObject vehcicleselectionPanel;
    SceneObject vehicleSelectionScript;
    SceneObject mainMenuPanel;
    SceneObject mainMenuScript;
    SceneObject ModeSelectionPanel;
    SceneObject ModeSelectionScript;
    SceneObject buyBtn;
    SceneObject Selectbtn;
    static Ref<VehicleSelectionScript_>& instance(Engine& engine) { return instanceSlot<VehicleSelectionScript_>(engine); }
    Ref<ScreenTransition> transition;
    Ref<ScreenTransition> transitionNext;
    Ref<Image> PowerCar_img_;
    Ref<Image> EngineCar_img_;
    Ref<Image> BrakeCar_img_;
    std::vector<float> Power;
    std::vector<float> Engine;
    std::vector<float> BrakeRange;
    // The stat card's heading and the name it shows per bus index (the garage's own addition).
    Ref<Label> busTitleTxt;
    std::vector<std::string> busTitles;

    void LeftFun();
    void RightFun();
    void NextBtnFun();
    void BackButtonFun();
    void UnlockYesFun();
    void UnlockNoBtn();
    void showDialogs();
    void unlockFunction();

    TimedSequence waitforNext();
    TimedSequence MainMenuReturn_();

    // Ownership keys exist for the first six buses; later ones are never locked.
    static constexpr int kOwnershipKeys = 6;
    // What buying bus `index` costs; -1 when it has no price.
    int priceOf(int index) const;
    bool owned(int index) const;

protected:
    void awake() override;
    void start() override;
    void onShown() override;
    void update() override;

private:
    void setLeftRightButtons(int number, int min, int max);
    void setLocks();
    void UpadteStats_();
    void playClickSound();
    void setSceneObjectActive(std::vector<SceneObject>& mlist, int n);
    void setAllSceneObjectsFalse(std::vector<SceneObject>& mlist);
    void showBus();
    void showBalance();
    bool indexInLists();
};

class GarageCameraHandler : public Behaviour {
    CL_COMPONENT(GarageCameraHandler)
public:
    SceneObject controller_;
    bool ingarage_ = false;

    void OnCameraAnimationDone_();
    TimedSequence BusController_();

protected:
    void onHidden() override;
};

}  // namespace cl
