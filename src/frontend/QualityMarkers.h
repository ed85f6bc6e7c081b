#pragma once
// Shows which graphics quality is in force: one marker per quality level (0..3), the marker of
// the device's current level shown and the others hidden, checked every frame.

#include <vector>

#include "platform/core/Object.h"

namespace cl {

class QualityMarkers : public Behaviour {
    CL_COMPONENT(QualityMarkers)
public:
    std::vector<SceneObject> markers;  // index: quality level

protected:
    void start() override { show(); }
    void update() override { show(); }

private:
    void show();
};

}  // namespace cl
