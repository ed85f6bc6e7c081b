#pragma once
// Scenery that moves by itself: things that spin (windmill rotors, fans), things that drift
// (clouds, boats), and a herd whose animations all start on one cue bound in the scene.

#include <vector>

#include <glm/vec3.hpp>

#include "level/LevelServices.h"
#include "platform/core/Object.h"

namespace cl {

class AnimationController;

// Spins about its own axes, X then Y then Z, `speed` degrees per second while Run is on.
class ObjectRotation : public Behaviour {
    CL_COMPONENT(ObjectRotation)
public:
    float speed = 0.0f;
    static Ref<ObjectRotation>& Instance(Engine& engine) { return instanceSlot<ObjectRotation>(engine); }
    bool x = false, y = false, z = false;
    bool Run = true;

protected:
    void awake() override;
    void update() override;
};

// Drifts through the world at a fixed velocity (world units per second).
class Movement : public Behaviour {
    CL_COMPONENT(Movement)
public:
    glm::vec3 movementVector{0.0f};

protected:
    void update() override;
};

// A herd standing still until MoveAnimal enables every one of its animation controllers.
class Move : public Behaviour {
    CL_COMPONENT(Move)
public:
    std::vector<Ref<AnimationController>> Animals;
    static Ref<Move>& instance(Engine& engine) { return instanceSlot<Move>(engine); }

    void MoveAnimal();

protected:
    void awake() override;
};

}  // namespace cl
