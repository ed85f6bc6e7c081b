#pragma once
// Keeps its object on the player's vehicle, `height` above its centre: a target for a camera rig
// whatever bus the player chose. It stays where it is while there is no player vehicle.

#include "platform/core/Object.h"

namespace cl {

class VehicleAnchor : public Behaviour {
    CL_COMPONENT(VehicleAnchor)
public:
    float height = 1.5f;

protected:
    void start() override { follow(); }
    void update() override { follow(); }

private:
    void follow();
};

}  // namespace cl
