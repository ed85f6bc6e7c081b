/*
 * Answers through the engine's device service; a missing service is logged and counts as offline
 * instead of failing.
 */
#include "services/NetworkGuard.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"

namespace cl {

bool hasNetwork(Engine& engine) {
    Device* d = engine.services().find<Device>();
    if (!d) {
        log::warn("network check without a device service: treated as offline");
        return false;
    }
    return d->reachable();
}

}  // namespace cl
