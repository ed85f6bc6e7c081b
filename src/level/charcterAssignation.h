#pragma once
// A stop's record: who waits here, its drop-off stop, and whether it picks up or drops off.

#include <vector>

#include "level/LevelServices.h"
#include "platform/core/Object.h"

namespace cl {

class PathFollower;

class charcterAssignation : public Behaviour {
    CL_COMPONENT(charcterAssignation)
public:
    // The stop whose object was activated last.
    static Ref<charcterAssignation>& instance(Engine& engine) { return instanceSlot<charcterAssignation>(engine); }
    std::vector<Ref<PathFollower>> Charcters;
    SceneObject Target;
    SceneObject DropParkingPoint;
    bool isPickPoint = false;
    bool isDropPoint = false;
    int ParkingNo = 0;

protected:
    void awake() override { instance(engine()) = this; }
};

}  // namespace cl
