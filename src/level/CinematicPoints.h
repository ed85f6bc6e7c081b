#pragma once
// Cinematic points on a route: when the bus reaches one it is held while the point's cinematic
// plays; the cinematic's end signal releases it. The four kinds differ only in their field names.

#include "platform/core/Object.h"

namespace cl {

class RigidBody;

class CinematicPointBase : public Behaviour {
public:
    Ref<RigidBody> busRigdi_;

    // Shows the cinematic and keeps the bus's body to release it at the end.
    void ActiveWheelCinematics_(RigidBody* busRigdi_o);
    void WheelChairCinematicsDone_();

protected:
    virtual SceneObject& cinematicObject() = 0;
    virtual void beforeCinematic() {}
};

class WheelCinematics : public CinematicPointBase {
    CL_COMPONENT(WheelCinematics)
public:
    SceneObject Cinemtics_WheelChair_;
    SceneObject Cinemtics_WheelChair_Dummy;  // shown from the scene start until the cinematic

protected:
    SceneObject& cinematicObject() override { return Cinemtics_WheelChair_; }
    void beforeCinematic() override;
    void start() override;
};

class surfPoint : public CinematicPointBase {
    CL_COMPONENT(surfPoint)
public:
    SceneObject Cinemtics_surfPoint_;

protected:
    SceneObject& cinematicObject() override { return Cinemtics_surfPoint_; }
};

class AccidentPoint : public CinematicPointBase {
    CL_COMPONENT(AccidentPoint)
public:
    SceneObject Cinemtics_AccidentPoint_;

protected:
    SceneObject& cinematicObject() override { return Cinemtics_AccidentPoint_; }
};

// Its cinematic field keeps the surf point's name; it holds the construction-work cinematic.
class ConstructionWork : public CinematicPointBase {
    CL_COMPONENT(ConstructionWork)
public:
    SceneObject Cinemtics_surfPoint_;

protected:
    SceneObject& cinematicObject() override { return Cinemtics_surfPoint_; }
};

}  // namespace cl
