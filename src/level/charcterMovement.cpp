#include "level/charcterMovement.h"

#include "level/GamePlayScript_.h"
#include "level/LevelServices.h"
#include "level/Player.h"
#include "platform/core/Engine.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Log.h"
#include "state/GameManager.h"

namespace cl {

namespace {

// The door closes with its sound, and the finish decision follows 2.5 s later.
void closeDoorAndDecide(charcterMovement& m) {
    if (Player* p = Player::instance(m.engine()).get()) {
        p->BusDoorSounds();
        if (p->BusDoor) p->BusDoor->setTrigger("DoorClose");
    }
    // A delayed call, not a sequence: it must run although a boarded passenger is hidden by then.
    m.after(2.5f, [&m] { m.PassengerInBus(); });
}

}  // namespace

void charcterMovement::start() {
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get()) Bus = gp->ActiveVehicle;
}

void charcterMovement::SetParentObj() {
    if (RideBus_) return;
    Player* p = Player::instance(engine()).get();
    if (!p) {
        log::error("charcterMovement: no bus to board");
        return;
    }
    object().hide();
    p->TempCharacter.push_back(object());
    ++p->counter_;
    if (p->counter_ == p->TotalPassenger) closeDoorAndDecide(*this);
    RideBus_ = true;
}

void charcterMovement::TurnOutAllPassengers_() {
    Player* p = Player::instance(engine()).get();
    if (!p) {
        log::error("charcterMovement: no bus to leave");
        return;
    }
    object().setParent({});  // stays where it stands when the bus moves on
    --p->counter_;
    log::line(str("Passenger : ", p->counter_));
    if (p->counter_ == 0) closeDoorAndDecide(*this);
}

void charcterMovement::PassengerInBus() {
    Player* p = Player::instance(engine()).get();
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    if (!p || !gp) {
        log::error("charcterMovement: PassengerInBus without a bus or level controller");
        return;
    }
    if (!p->isInFinish) {
        p->MoveFromParking();
        return;
    }
    if (GameManager::Instance(engine()).SelectedMode_ == ModeSelected::CityMode && gp->LevelIndex == 4) {
        setShownIfSet(gp->EndCityMode_, true);
        return;
    }
    gp->LevelComplete();
}

}  // namespace cl
