/*
 * Runs a point's cinematic in two calls: the first shows it and stores the bus's body, the second
 * makes that body dynamic again, hides the cinematic and shows the driving controls.
 */
#include "level/CinematicPoints.h"

#include "level/GamePlayScript_.h"
#include "level/LevelServices.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"

namespace cl {

void CinematicPointBase::ActiveWheelCinematics_(RigidBody* busRigdi_o) {
    // The hook runs before the cinematic is shown, so WheelCinematics can hide its dummy first and
    // the two do not appear together.
    beforeCinematic();
    setShownIfSet(cinematicObject(), true);
    busRigdi_ = busRigdi_o;
}

void CinematicPointBase::WheelChairCinematicsDone_() {
    if (RigidBody* body = busRigdi_.get()) body->setKinematic(false);
    setShownIfSet(cinematicObject(), false);
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get()) setShownIfSet(gp->AllControlls, true);
}

void WheelCinematics::beforeCinematic() { setShownIfSet(Cinemtics_WheelChair_Dummy, false); }

void WheelCinematics::start() { setShownIfSet(Cinemtics_WheelChair_Dummy, true); }

}  // namespace cl
