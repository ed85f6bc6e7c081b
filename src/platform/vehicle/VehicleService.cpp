/*
 * Keeps one vehicle service per engine, through which controllers, on-screen controls and the
 * camera rig find each other. Installing it again returns the existing one, and a scene change
 * clears the held on-screen input.
 */
#include "platform/vehicle/VehicleService.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/DrivingCameraRig.h"
#include "platform/vehicle/VehicleController.h"

namespace cl {

VehicleController* VehicleService::playerVehicle() const { return player_.get(); }
void VehicleService::setPlayerVehicle(VehicleController* vehicle) { player_ = vehicle; }

DrivingCameraRig* VehicleService::cameraRig() const { return rig_.get(); }

SceneObject VehicleService::activePlayerCamera() const {
    DrivingCameraRig* rig = rig_.get();
    return rig ? rig->object() : SceneObject{};
}

void VehicleService::registerRig(DrivingCameraRig* rig) { rig_ = rig; }

void VehicleService::unregisterRig(DrivingCameraRig* rig) {
    // A rig leaving after its successor has registered must not clear the successor.
    if (rig_.get() == rig) rig_ = nullptr;
}

VehicleService& installVehicles(Engine& engine) {
    installPhysics(engine);
    if (VehicleService* existing = engine.services().find<VehicleService>()) return *existing;
    auto& service = engine.services().set(std::make_shared<VehicleService>(engine));
    VehicleService* s = &service;
    Engine* e = &engine;
    // The scheme is a standing setting; what the on-screen controls held belongs to the old scene.
    engine.addSceneChangeHook([s, e] {
        // The captured pointer is used only while it is still the registered service; comparing
        // first avoids touching one that has been replaced.
        if (e->services().find<VehicleService>() == s) s->input().clear();
    });
    return service;
}

VehicleService* findVehicles(Engine& engine) { return engine.services().find<VehicleService>(); }

}  // namespace cl
