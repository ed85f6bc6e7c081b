/*
 * Advances scenery by frame time, so speeds hold at any frame rate, and switches on a herd's
 * animation controllers on demand. ObjectRotation and Move each enter themselves in a per-engine
 * slot on awake, where a later instance replaces an earlier one.
 */
#include "level/AmbientMotion.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationController.h"

namespace cl {

void ObjectRotation::awake() { Instance(engine()) = this; }

void ObjectRotation::update() {
    if (!Run) return;
    // At speed 90 and a 0.02 s frame this is 1.8 degrees, about 0.0314 radians, for each chosen
    // axis.
    float step = glm::radians(speed * time().deltaTime);
    glm::quat q = object().localRotation();
    // Each turn is about the object's own axis as it stands after the turn before it.
    if (x) q = q * glm::angleAxis(step, glm::vec3(1, 0, 0));
    if (y) q = q * glm::angleAxis(step, glm::vec3(0, 1, 0));
    if (z) q = q * glm::angleAxis(step, glm::vec3(0, 0, 1));
    object().setLocalRotation(q);
}

void Movement::update() { object().setPosition(object().position() + movementVector * time().deltaTime); }

void Move::awake() { instance(engine()) = this; }

void Move::MoveAnimal() {
    for (std::size_t i = 0; i < Animals.size(); ++i) {
        // An unset entry is logged and passed over, so the rest of the herd still starts.
        if (AnimationController* a = Animals[i].get()) a->setEnabled(true);
        else log::warn(str("Move on ", object().path(), ": Animals[", i, "] is not set"));
    }
}

}  // namespace cl
