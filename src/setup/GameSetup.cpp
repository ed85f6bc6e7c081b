#include "setup/GameSetup.h"

#include <mutex>

#include "platform/ads/Ads.h"
#include "platform/analytics/Analytics.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/Cinematic.h"
#include "platform/audio/Audio.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/controls/OnScreenControls.h"
#include "platform/paths/WaypointPath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleService.h"
#include "platform/save/InstallSaveStore.h"
#include "platform/ui/UiSystem.h"
#include "level/AutopilotRoute.h"
#include "frontend/FrontendTypes.h"
#include "level/LevelTypes.h"
#include "level/DrivingHud.h"
#include "level/ParkingBay.h"
#include "services/GameServices.h"

namespace cl {

void registerGameTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::global();
        registerGraphicsTypes(r);
        registerUiTypes(r);
        registerPhysicsTypes(r);
        registerVehicleTypes(r);
        registerControlTypes(r);
        registerPathTypes(r);
        registerAnimTypes(r);
        registerCinematicTypes(r);
        registerAudioTypes(r);
        registerServiceTypes(r);
        registerLevelTypes(r);
        registerParkingBayTypes(r);
        registerDrivingHudTypes(r);
        registerFrontendTypes(r);
        registerAutopilotTypes(r);
    });
}

void installGame(Engine& engine, const GameSetupOptions& options) {
    registerGameTypes();
    installSaveStore(engine, options.dataDir);
    installDevice(engine, DeviceSettings{.offline = options.offline});
    installAudio(engine, AudioSettings{.contentDir = options.contentDir});
    installAds(engine);
    AnalyticsSettings analytics;
    analytics.dataDir = options.dataDir;
    installAnalytics(engine, analytics);
    installGameServices(engine);
    installUi(engine);
    installPhysics(engine);
    installVehicles(engine);
    installContent(engine, options.contentDir);
}

}  // namespace cl
