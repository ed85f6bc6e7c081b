/*
 * Shows the marker whose index equals the device's quality level and hides the rest; without a
 * device the level is -1 and none match.
 */
#include "frontend/QualityMarkers.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace cl {

void QualityMarkers::show() {
    Device* d = engine().services().find<Device>();
    int level = d ? d->qualityLevel() : -1;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const SceneObject& m = markers[i];
        bool on = static_cast<int>(i) == level;
        if (m.alive() && m.shownSelf() != on) m.setShown(on);
    }
}

}  // namespace cl
