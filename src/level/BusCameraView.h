#pragma once
// A bus's own first camera view: how far behind and how high the driving camera sits when the
// camera button comes round to view 1. A bus without one takes the default of its place in the
// level controller's Vehicles (the first three have one), or keeps the camera as it was.

#include "platform/core/Object.h"

namespace cl {

class BusCameraView : public Component {
    CL_COMPONENT(BusCameraView)
public:
    float thirdPersonDistance = 16.0f;
    float thirdPersonHeight = 4.0f;
};

}  // namespace cl
