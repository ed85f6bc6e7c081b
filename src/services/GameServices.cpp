/*
 * Makes the service components known to the type registry under text names, with their operations
 * and fields, and puts the ad service into the engine.
 */
#include "services/GameServices.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "services/AdService.h"
#include "services/AnalyticsCall.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsInitializer.h"
#include "services/FpsScript.h"
#include "services/ProfileReader.h"

namespace cl {

void registerServiceTypes(TypeRegistry& r) {
    // Each text name is paired with a member pointer, so a C++ member can be renamed as long as
    // its string stays the same. LevelIndex is not registered as a field and cannot be set by this
    // route.
    r.add<AnalyticsCall>("AnalyticsCall")
        .op("LevelPause", &AnalyticsCall::LevelPause)
        .op("LevelResume", &AnalyticsCall::LevelResume)
        .op("LevelRestart", &AnalyticsCall::LevelRestart)
        .op("LevelHome", &AnalyticsCall::LevelHome)
        .op("LevelComplete", &AnalyticsCall::LevelComplete)
        .op("LevelFail", &AnalyticsCall::LevelFail)
        .op("LevelStart", &AnalyticsCall::LevelStart)
        .op("LevelSelect", &AnalyticsCall::LevelSelect)
        .op("LevelNext", &AnalyticsCall::LevelNext)
        .op("SelectVehicle", &AnalyticsCall::SelectVehicle);
    // The four tracking answers can be bound by name; the component also initialises from start(),
    // which needs no binding.
    r.add<AnalyticsInitializer>("AnalyticsInitializer")
        .op("OnTrackingNotDetermined", &AnalyticsInitializer::OnTrackingNotDetermined)
        .op("OnTrackingRestricted", &AnalyticsInitializer::OnTrackingRestricted)
        .op("OnTrackingDenied", &AnalyticsInitializer::OnTrackingDenied)
        .op("OnTrackingAuthorized", &AnalyticsInitializer::OnTrackingAuthorized);
    r.add<FpsScript>("FpsScript").field("fpsText", &FpsScript::fpsText).field("hudRefreshRate", &FpsScript::hudRefreshRate);
    r.add<ProfileReader>("ProfileReader").field("txt", &ProfileReader::txt);
}

// Must run before code calls ads(), which fetches the AdService from the engine's services.
void installGameServices(Engine& engine) {
    AdService::Install(engine);
}

}  // namespace cl
