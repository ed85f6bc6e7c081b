#pragma once
// A passenger's side of the stop cycle: counting in at the door, counting out after the walk-out,
// and the finish decision 2.5 s after the last of a door cycle.

#include "platform/core/Object.h"

namespace cl {

class charcterMovement : public Behaviour {
    CL_COMPONENT(charcterMovement)
public:
    SceneObject Bus;
    bool RideBus_ = false;

    void SetParentObj();
    void TurnOutAllPassengers_();
    void PassengerInBus();

protected:
    void start() override;
};

}  // namespace cl
