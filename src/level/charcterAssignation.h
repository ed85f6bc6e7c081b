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
    static Ref<charcterAssignation> instance;  // the stop whose object was activated last
    std::vector<Ref<PathFollower>> Charcters;
    SceneObject Target;
    SceneObject DropParkingPoint;
    bool isPickPoint = false;
    bool isDropPoint = false;
    int ParkingNo = 0;

protected:
    void onDestroy() override { clearInstance(instance, *this); }
    void awake() override { instance = this; }
};

}  // namespace cl
