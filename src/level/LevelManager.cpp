#include "level/LevelManager.h"

#include "level/LevelServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleService.h"
#include "state/GameManager.h"

namespace cl {

void LevelManager::awake() {
    Ref<LevelManager>& current = instance(engine());
    if (current.alive() && current.get() != this) {
        engine().destroy(object());
        return;
    }
    current = this;
}

void LevelManager::start() {
    if (instance(engine()).get() != this) return;  // a second one, on its way out
    if (Device* d = device(*this)) d->setTargetFrameRate(60);
    IntroCheck();
}

void LevelManager::IntroCheck() {
    ModeSelected mode = GameManager::Instance(engine()).SelectedMode_;
    SaveStore& s = store(*this);
    bool due = (mode == ModeSelected::OffroadWorld && s.ReadInt("IntroShow") == 0) ||
               (mode == ModeSelected::CityMode && s.ReadInt("IntroShowCity") == 0);
    if (!due) return;
    // Without an intro to play nothing may be hidden for it: the player would be left with no
    // camera and no start button.
    if (!StartCinematics_Template_.alive()) {
        log::debug("LevelManager: StartCinematics_Template_ is not set; no intro to play");
        return;
    }
    if (AudioSystem* a = audioSystem(*this)) a->setMasterVolume(1.0f);
    if (VehicleService* v = vehicleService(*this)) setShownIfSet(v->activePlayerCamera(), false);
    setShownIfSet(StartEngineBtn_, false);
    engine().instantiate(StartCinematics_Template_, object().position(), glm::quat(1, 0, 0, 0)).show();
}


}  // namespace cl
