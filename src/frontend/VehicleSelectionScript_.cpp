// Garage: the carousel, ownership and buying, Next and Back.
#include "frontend/VehicleSelectionScript_.h"

#include <string>

#include "frontend/Panels.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Effects.h"
#include "platform/ui/Widgets.h"

namespace cl {

namespace {
// The keys count from 1: bus 0 is "Vehicle1" and bus 5 is "Vehicle6". The plain "Vehicle" key is a
// different one, holding the index of the chosen bus.
std::string ownershipKey(int index) { return "Vehicle" + std::to_string(index + 1); }
}  // namespace

void VehicleSelectionScript_::awake() {
    instance(engine()) = this;
    // This replaces any camera the scene had assigned. The cl:: is needed because the member of
    // the same name hides the function.
    mainCamera = Ref<Camera>(cl::mainCamera(engine()));
}

void VehicleSelectionScript_::start() { UpadteStats_(); }

// The carousel index outside the bus lists (a designer's scene value) would show nothing and
// price nothing: back to the first bus.
bool VehicleSelectionScript_::indexInLists() {
    // One index serves both lists, so the shorter one sets the limit.
    int n = static_cast<int>(std::min(vehicleList.size(), vehicles.size()));
    if (activeObjectIdx >= 0 && activeObjectIdx < n) return true;
    log::error(str("VehicleSelectionScript_: bus ", activeObjectIdx, " is outside the garage's ", n,
                   " buses; showing bus 0"));
    activeObjectIdx = 0;
    // With an empty list not even index 0 exists, so callers must check the result before they
    // index.
    return n > 0;
}

void VehicleSelectionScript_::onShown() {
    if (transition) transition->play(0.0f);
    if (indexInLists()) setShownIfSet(vehicleList[activeObjectIdx], true);
    showBalance();
    isLocked = false;
    SaveStore& s = engine().service<SaveStore>();
    // Written at every showing, although owned() counts bus 0 as owned without reading the key.
    s.WriteInt("Vehicle1", 1);
    s.WriteInt("texture", activeObjectIdx);
}

void VehicleSelectionScript_::showBalance() {
    if (totalEarningTxt)
        totalEarningTxt->text = balanceText(engine().service<SaveStore>().ReadInt("TotalEarning"));
}

// The balance, arrows and lock state are worked out again every frame, so the button handlers need
// only change the index or the save.
void VehicleSelectionScript_::update() {
    showBalance();
    setLeftRightButtons(activeObjectIdx, 0, static_cast<int>(vehicleList.size()) - 1);
    setLocks();
}

void VehicleSelectionScript_::playClickSound() {
    auto* src = object().getComponent<AudioSource>();
    // A missing audio source costs only the sound; the button's action still goes on.
    if (!src) {
        log::warn(str("VehicleSelectionScript_: no audio source on ", object().path(), " for the click"));
        return;
    }
    src->playOneShot(click);
    src->playOneShot(clickEngine_);
}

// Shows entry n of the given list and entry n of vehicles too, each behind its own range check.
void VehicleSelectionScript_::setSceneObjectActive(std::vector<SceneObject>& mlist, int n) {
    if (n >= 0 && n < static_cast<int>(mlist.size())) setShownIfSet(mlist[n], true);
    if (n >= 0 && n < static_cast<int>(vehicles.size())) setShownIfSet(vehicles[n], true);
}

// Hides the whole given list and the entries of vehicles at the same indices; vehicles beyond the
// length of mlist stay as they are.
void VehicleSelectionScript_::setAllSceneObjectsFalse(std::vector<SceneObject>& mlist) {
    for (std::size_t i = 0; i < mlist.size(); ++i) {
        setShownIfSet(mlist[i], false);
        if (i < vehicles.size()) setShownIfSet(vehicles[i], false);
    }
}

void VehicleSelectionScript_::LeftFun() {
    playClickSound();
    --activeObjectIdx;
    // From bus 0 this wraps to the end of vehicleList. If vehicles is shorter, the index may lie
    // outside it, and indexInLists() in showBus() then falls back to bus 0.
    if (activeObjectIdx < 0) activeObjectIdx = static_cast<int>(vehicleList.size()) - 1;
    showBus();
}

void VehicleSelectionScript_::RightFun() {
    log::line(std::to_string(activeObjectIdx));
    playClickSound();
    ++activeObjectIdx;
    if (activeObjectIdx >= static_cast<int>(vehicleList.size())) activeObjectIdx = 0;
    // The second check makes the wrap happen at the end of the shorter list: with 7 and 6 entries,
    // stepping right from 5 gives 6, which becomes 0.
    if (activeObjectIdx >= static_cast<int>(vehicles.size())) activeObjectIdx = 0;
    showBus();
}

bool VehicleSelectionScript_::owned(int index) const {
    // Bus 0 and the buses from index 6 on need no key; for buses 1 to 5 only a stored 1 counts as
    // owned.
    if (index == 0 || index >= kOwnershipKeys) return true;
    return engine().service<SaveStore>().ReadInt(ownershipKey(index)) == 1;
}

// Buses 1 and 2 are charged from their own two fields, while showBus() prints vehicleprice for
// them, so changing such a price touches both places.
int VehicleSelectionScript_::priceOf(int index) const {
    if (index == 1) return Vehicle2Price;
    if (index == 2) return Vehicle3Price;
    // The later buses cost what the garage shows for them.
    if (index > 2 && index < kOwnershipKeys && index < static_cast<int>(vehicleprice.size())) return vehicleprice[index];
    // Reached by bus 0, by buses from index 6 on and by any whose index is past the price list.
    // Both buying functions treat a negative price as not for sale.
    return -1;
}

void VehicleSelectionScript_::showBus() {
    if (!indexInLists()) return;
    setSceneObjectActive(vehicleList, activeObjectIdx);
    // The order matters: this hides every entry of vehicles, the one just shown included, so the
    // selected bus has to be shown again after it.
    setAllSceneObjectsFalse(vehicles);
    setSceneObjectActive(vehicles, activeObjectIdx);
    if (owned(activeObjectIdx)) {
        if (vehiclepricetxt) vehiclepricetxt->text = "Own";
        setShownIfSet(Selectbtn, true);
    } else if (vehiclepricetxt) {
        if (activeObjectIdx < static_cast<int>(vehicleprice.size())) {
            vehiclepricetxt->text = "$" + std::to_string(vehicleprice[activeObjectIdx]) + " ";
        } else {
            log::error(str("VehicleSelectionScript_: no price listed for bus ", activeObjectIdx));
            vehiclepricetxt->text = "";
        }
    }
    UpadteStats_();
}

// Every bus with an entry in the three stat lists shows its own bars (and with a title, its name);
// one without keeps those of the last bus that had them.
void VehicleSelectionScript_::UpadteStats_() {
    // A negative index turns into a huge number here, so the signed value is tested as well before
    // each use.
    auto i = static_cast<std::size_t>(activeObjectIdx);
    if (busTitleTxt && activeObjectIdx >= 0 && i < busTitles.size()) busTitleTxt->text = busTitles[i];
    // The three bars change together or not at all: if Power and Engine hold six entries and
    // BrakeRange five, bus 5 changes none of them.
    if (activeObjectIdx < 0 || i >= Power.size() || i >= Engine.size() || i >= BrakeRange.size()) return;
    if (PowerCar_img_) PowerCar_img_->setFillAmount(Power[i]);
    if (EngineCar_img_) EngineCar_img_->setFillAmount(Engine[i]);
    if (BrakeCar_img_) BrakeCar_img_->setFillAmount(BrakeRange[i]);
}

// With six buses, index 0 hides the left button, index 5 hides the right one, and 1 to 4 show
// both.
void VehicleSelectionScript_::setLeftRightButtons(int number, int min, int max) {
    if (number != min && number != max) {
        setShownIfSet(leftButton, true);
        setShownIfSet(rightButton, true);
    }
    if (number == min) {
        setShownIfSet(leftButton, false);
        setShownIfSet(rightButton, true);
    }
    if (number == max) {
        setShownIfSet(rightButton, false);
        setShownIfSet(leftButton, true);
    }
}

// Recomputes isLocked, which NextBtnFun() relies on. Selectbtn is only ever hidden here; showBus()
// and unlockFunction() bring it back for an owned bus.
void VehicleSelectionScript_::setLocks() {
    setShownIfSet(buyBtn, false);
    isLocked = false;
    if (activeObjectIdx >= 0 && activeObjectIdx < kOwnershipKeys && !owned(activeObjectIdx)) {
        setShownIfSet(buyBtn, true);
        setShownIfSet(Selectbtn, false);
        isLocked = true;
    }
}

// --- buttons --------------------------------------------------------------------------------------

void VehicleSelectionScript_::NextBtnFun() {
    playClickSound();
    // For a locked bus, Next leads to the buying dialogs and the player stays in the garage.
    if (isLocked) {
        showDialogs();
        return;
    }
    if (transitionNext) transitionNext->play(0.0f);
    if (indexInLists()) setShownIfSet(vehicleList[activeObjectIdx], false);
    startSequence(waitforNext());
}

TimedSequence VehicleSelectionScript_::waitforNext() {
    co_await waitSeconds(1.0f);
    SaveStore& s = engine().service<SaveStore>();
    // The index is read after the wait, so the bus saved is the one current at this moment, not at
    // the press.
    s.WriteInt("Vehicle", activeObjectIdx);
    s.WriteInt("texture", activeObjectIdx);
    setShownIfSet(vehcicleselectionPanel, false);
    setShownIfSet(vehicleSelectionScript, false);
    setShownIfSet(ModeSelectionPanel, true);
    setShownIfSet(ModeSelectionScript, true);
}

// A balance that covers the price buys the bus, equal included; every bus with a price can be
// bought.
void VehicleSelectionScript_::showDialogs() {
    int price = priceOf(activeObjectIdx);
    int balance = engine().service<SaveStore>().ReadInt("TotalEarning");
    // Nothing is charged here; that waits for UnlockYesFun(). A bus with no price, or one already
    // owned, also ends at the insufficient cash dialog.
    if (price >= 0 && !owned(activeObjectIdx) && balance >= price)
        setShownIfSet(unlockDialog, true);
    else
        setShownIfSet(insuficientCash, true);
}

// The price, ownership and balance are checked again at the moment of buying, so a repeated call
// for the same bus returns early and charges nothing. A balance of 500 and a price of 500 leave 0.
void VehicleSelectionScript_::unlockFunction() {
    int price = priceOf(activeObjectIdx);
    if (price < 0 || owned(activeObjectIdx)) return;
    SaveStore& s = engine().service<SaveStore>();
    int balance = s.ReadInt("TotalEarning");
    if (balance < price) return;
    s.WriteInt("TotalEarning", balance - price);
    s.WriteInt(ownershipKey(activeObjectIdx), 1);
    setShownIfSet(buyBtn, false);
    setShownIfSet(Selectbtn, true);
    if (vehiclepricetxt) vehiclepricetxt->text = "Purchased";
}

void VehicleSelectionScript_::UnlockYesFun() {
    playClickSound();
    unlockFunction();
    showBalance();
    // The dialog closes whether or not the purchase went through.
    setShownIfSet(unlockDialog, false);
}

void VehicleSelectionScript_::UnlockNoBtn() {
    playClickSound();
    setShownIfSet(unlockDialog, false);
}

void VehicleSelectionScript_::BackButtonFun() {
    playClickSound();
    if (transition) transition->play(0.0f);
    startSequence(MainMenuReturn_());
}

// Swaps the panels back half a second after the transition starts. Unlike waitforNext(), it does
// not write the bus index to the save.
TimedSequence VehicleSelectionScript_::MainMenuReturn_() {
    co_await waitSeconds(0.5f);
    setShownIfSet(mainMenuPanel, true);
    setShownIfSet(mainMenuScript, true);
    setShownIfSet(vehcicleselectionPanel, false);
    setShownIfSet(vehicleSelectionScript, false);
}

// --- garage camera --------------------------------------------------------------------------------

void GarageCameraHandler::OnCameraAnimationDone_() { startSequence(BusController_()); }

TimedSequence GarageCameraHandler::BusController_() {
    co_await waitSeconds(0.5f);
    // The object may have gone during the wait, so it is checked only now.
    if (controller_.alive()) controller_.show();
}

// The controls go away together with this component and come back through
// OnCameraAnimationDone_().
void GarageCameraHandler::onHidden() {
    if (controller_.alive()) controller_.hide();
}

}  // namespace cl
