/*
 * Puts its object above the player's vehicle, looked up anew on each call so that a changed
 * vehicle is picked up.
 */
#include "cameras/VehicleAnchor.h"

#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

void VehicleAnchor::follow() {
    VehicleService* s = findVehicles(engine());
    VehicleController* v = s ? s->playerVehicle() : nullptr;
    if (!v) return;
    object().setPosition(v->object().position() + glm::vec3(0, height, 0));
}

}  // namespace cl
