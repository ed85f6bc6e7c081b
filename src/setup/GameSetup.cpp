/*
 * Wires the game onto a fresh engine in installGame(): first the component types, then the
 * services, with the optional replay recorder last. The order matters where a step uses an earlier
 * one: the stored UI scale needs the save store and the UI, and the level counter needs the
 * content library. registerGameTypes() is the one list of types, used both for the engine's
 * registry and for the separate one gameTypes() builds, so the two know the same components.
 */
#include "setup/GameSetup.h"
#include "setup/ReplayRecording.h"

#include "platform/ads/Ads.h"
#include "platform/analytics/Analytics.h"
#include "platform/controls/Bindings.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/Timeline.h"
#include "platform/audio/Audio.h"
#include "platform/camerarig/VirtualCamera.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceClock.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/controls/OnScreenControls.h"
#include "platform/paths/WaypointPath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleService.h"
#include "platform/save/InstallSaveStore.h"
#include "platform/ui/UiSystem.h"
#include "level/AssistedDriving.h"
#include "level/AutopilotRoute.h"
#include "frontend/DailyRewardsInterface.h"
#include "level/CityScenery.h"
#include "frontend/FrontendTypes.h"
#include "level/LevelTypes.h"
#include "level/DrivingHud.h"
#include "level/ParkingBay.h"
#include "services/GameServices.h"
#include "services/GameSettings.h"
#include "cameras/CameraTypes.h"
#include "setup/LevelChoice.h"
#include "state/ModeLevels.h"

namespace cl {

// A component type left out here is unknown to the engine's registry and to the one gameTypes()
// hands out.
void registerGameTypes(TypeRegistry& r) {
    registerGraphicsTypes(r);
    registerUiTypes(r);
    registerPhysicsTypes(r);
    registerVehicleTypes(r);
    registerControlTypes(r);
    registerPathTypes(r);
    registerAnimTypes(r);
    registerTimelineTypes(r);
    registerAudioTypes(r);
    registerServiceTypes(r);
    registerLevelTypes(r);
    registerParkingBayTypes(r);
    registerDrivingHudTypes(r);
    registerFrontendTypes(r);
    registerAutopilotTypes(r);
    registerCameraRigTypes(r);
    registerCameraTypes(r);
    registerCityTypes(r);
}

// Builds a new registry on each call; callers own it jointly and cannot add to it, since it is
// handed out as const.
std::shared_ptr<const TypeRegistry> gameTypes() {
    auto r = std::make_shared<TypeRegistry>();
    registerGameTypes(*r);
    return r;
}

void installGame(Engine& engine, const GameSetupOptions& options) {
    registerGameTypes(typeRegistry(engine));
    installSaveStore(engine, options.dataDir);
    Device& device = installDevice(engine, DeviceSettings{.offline = options.offline});
    // The one page opened from the disk: the privacy policy in the content.
    if (std::filesystem::exists(options.contentDir / kPrivacyPage)) device.allowLocalPage(options.contentDir / kPrivacyPage);
    installDeviceClock(engine);
    installAudio(engine, AudioSettings{.contentDir = options.contentDir});
    installAds(engine).setDesigns(loadHouseAdDesigns(options.contentDir));
    AnalyticsSettings analytics;
    analytics.dataDir = options.dataDir;
    installAnalytics(engine, analytics);
    installGameServices(engine);
    // The service is set only when the option is on; otherwise nothing is registered here for it.
    if (options.debugRewards) engine.services().set(std::make_shared<DailyRewardsDebugSwitch>(DailyRewardsDebugSwitch{true}));
    installUi(engine);
    installBindings(engine, options.dataDir);
    installPhysics(engine);
    installVehicles(engine);
    installAssistedDriving(engine);
    settings::applyStoredUiScale(engine);
    // The level counter below captures this reference, so the library has to live as long as the
    // ModeLevels service.
    ContentLibrary& content = installContent(engine, options.contentDir);
    // Level counts come from the gameplay scenes' level lists, counted when first asked.
    engine.services().set(std::make_shared<ModeLevels>([&content](ModeSelected mode) -> std::optional<int> {
        std::string problem;
        auto choices = levelChoices(content, mode, problem);
        if (!choices) {
            // The reason goes to the debug log only. The caller gets nullopt, an unknown count,
            // which is different from a count of 0.
            log::debug(str("level count of ", modeName(mode), ": ", problem));
            return std::nullopt;
        }
        return choices->levels;
    }));
    // Comes last because the recorder's callbacks use the save store and the game state set up
    // above.
    if (options.recordReplays) recordLevels(engine, options.dataDir, options.contentDir, options.offline);
}

}  // namespace cl
