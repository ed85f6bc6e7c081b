/*
 * Keeps the player's answer as one integer in the save store and reads it afresh on each query, so
 * a changed answer counts from the next event on. Saving an Allowed answer also starts the second
 * analytics client at once.
 */
#include "services/EventConsent.h"

#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

namespace cl {

EventConsent eventConsent(Engine& engine) {
    SaveStore* store = engine.services().find<SaveStore>();
    // Without a save store the answer is NotAsked, which makes eventsAllowed() false.
    if (!store) return EventConsent::NotAsked;
    int32_t v = store->ReadInt(kEventConsentKey, 0);
    switch (v) {
        case 0: return EventConsent::NotAsked;
        case 1: return EventConsent::Allowed;
        case 2: return EventConsent::Refused;
        default:
            log::warn(str("saved event-recording consent ", v, " is not 0, 1 or 2: the player will be asked again"));
            return EventConsent::NotAsked;
    }
}

void setEventConsent(Engine& engine, EventConsent consent) {
    SaveStore* store = engine.services().find<SaveStore>();
    if (!store) {
        log::warn("event-recording consent not saved: the game has no saved state");
        return;
    }
    // The cast relies on the enum values matching the cases in eventConsent(); renumbering them
    // would change the meaning of answers already saved.
    store->WriteInt(kEventConsentKey, static_cast<int32_t>(consent));
    store->persistSoon();
    log::info(consent == EventConsent::Allowed ? "event recording allowed by the player"
              : consent == EventConsent::Refused ? "event recording refused by the player"
                                                 : "event-recording consent cleared");
    if (consent != EventConsent::Allowed) return;
    // The initialized() test keeps a repeated Allowed from starting the client twice.
    if (AnalyticsSystem* a = engine.services().find<AnalyticsSystem>(); a && !a->second().initialized())
        a->second().initialize();
}

bool eventsAllowed(Engine& engine) { return eventConsent(engine) == EventConsent::Allowed; }

}  // namespace cl
