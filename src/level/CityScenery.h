#pragma once
// Town scenery that acts on its own: billboards that face the camera, the cloud dome that
// follows the bus, the walkers' record and the remover of traffic cars at the ends of lanes.

#include "platform/core/Object.h"

namespace cl {

class Camera;
class PathFollower;
class TypeRegistry;

class LookAtCamera : public Behaviour {
    CL_COMPONENT(LookAtCamera)
public:
    Ref<Camera> lookAtCamera;  // none: the scene's main camera, taken at start
    bool lookOnlyAtStart = false;

    // Turns the object so that its forward axis points at the camera, world up as up.
    void LookCam();

protected:
    void start() override;
    void update() override;
};

// The cloud dome: keeps over the player and turns slowly about its own vertical axis.
class SCS : public Behaviour {
    CL_COMPONENT(SCS)
public:
    SceneObject Player;
    float CloudsSpeed = 1.0f;  // degrees per second

protected:
    void update() override;
};

// A passive record on every walker; nothing reads it.
class NPCController : public Component {
    CL_COMPONENT(NPCController)
public:
    Ref<PathFollower> character_;
    bool isDead = false;
};

// At the end of a lane: a traffic car that drives into this trigger is removed.
class DestroyTraffic : public Behaviour {
    CL_COMPONENT(DestroyTraffic)

protected:
    void onTriggerEnter(SceneObject other) override;
};

void registerCityTypes(TypeRegistry& registry);

}  // namespace cl
