#include "services/AnalyticsInitializer.h"

#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "services/EventConsent.h"

namespace cl {

void AnalyticsInitializer::Initialize() {
    AnalyticsSystem* a = engine().services().find<AnalyticsSystem>();
    if (!a) {
        log::warn("AnalyticsInitializer: the engine has no analytics clients");
        return;
    }
    // Started when the player allows event recording (now, or later on the consent dialog).
    if (!eventsAllowed(engine())) return;
    a->second().initialize();
}

}  // namespace cl
