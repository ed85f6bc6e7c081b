/*
 * Runs small pieces of town scenery and registers the city component types. LookAtCamera turns
 * towards its camera once at start or on every update, as lookOnlyAtStart says, and both ways go
 * through LookCam. SCS recentres its object on the player each frame while turning it, and
 * DestroyTraffic removes tagged cars from its trigger callback.
 */
#include "level/CityScenery.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "level/CityLevelsHandler.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/paths/WaypointPath.h"

namespace cl {

void LookAtCamera::start() {
    if (!lookAtCamera) lookAtCamera = mainCamera(engine());
    if (lookOnlyAtStart) LookCam();
}

void LookAtCamera::update() {
    if (!lookOnlyAtStart) LookCam();
}

void LookAtCamera::LookCam() {
    Camera* cam = lookAtCamera.get();
    if (!cam) return;
    SceneObject self = object();
    glm::vec3 to = cam->object().position() - self.position();
    // Normalizing a vector of almost no length would give an unusable direction, so the object
    // keeps its rotation.
    if (glm::length(to) < 1e-4f) return;
    glm::vec3 dir = glm::normalize(to);
    // Straight above or below, world up cannot be up: keep the last turn.
    if (std::abs(glm::dot(dir, glm::vec3(0, 1, 0))) > 0.9999f) return;
    // The LH form turns +Z towards dir; the RH form would turn -Z there. With the camera at offset
    // (0, 3, 4), dir is (0, 0.6, 0.8), which passes the vertical test above.
    self.setRotation(glm::quatLookAtLH(dir, glm::vec3(0, 1, 0)));
}

void SCS::update() {
    if (!Player.alive()) return;
    SceneObject dome = object();
    dome.setPosition(Player.position());
    // At CloudsSpeed 1 a full turn takes 360 seconds. Multiplying on the right below makes the
    // turn about the object's own Y axis, even if it is tilted.
    float turn = glm::radians(time().deltaTime * CloudsSpeed);
    dome.setRotation(dome.rotation() * glm::angleAxis(turn, glm::vec3(0, 1, 0)));
}

void DestroyTraffic::onTriggerEnter(SceneObject other) {
    // Other objects pass through the trigger untouched; a car without this exact tag stays too.
    if (!other.alive() || other.tag() != "TrafficCar") return;
    log::line("Traffic");
    engine().destroy(other);
}

// The quoted names are the keys for these types, fields and operations, so renaming a C++ member
// need not change its string. StartCinematicsDone_ and walkers_ are left out, being state of the
// running level.
void registerCityTypes(TypeRegistry& r) {
    r.add<CityLevelsHandler>("CityLevelsHandler")
        .field("Npcs_", &CityLevelsHandler::Npcs_)
        .field("paths_", &CityLevelsHandler::paths_)
        .field("StartCinematics_", &CityLevelsHandler::StartCinematics_)
        .op("SpawnNPCs_", &CityLevelsHandler::SpawnNPCs_)
        .op("LevelCutScene_", &CityLevelsHandler::LevelCutScene_)
        .op("Cinematics_Done_", &CityLevelsHandler::Cinematics_Done_);
    r.add<LookAtCamera>("LookAtCamera")
        .field("lookAtCamera", &LookAtCamera::lookAtCamera)
        .field("lookOnlyAtStart", &LookAtCamera::lookOnlyAtStart)
        .op("LookCam", &LookAtCamera::LookCam);
    r.add<SCS>("SCS").field("Player", &SCS::Player).field("CloudsSpeed", &SCS::CloudsSpeed);
    r.add<NPCController>("NPCController")
        .field("character_", &NPCController::character_)
        .field("isDead", &NPCController::isDead);
    r.add<DestroyTraffic>("DestroyTraffic");
}

}  // namespace cl
