/*
 * Builds the scene from the ground up: controller and canvas, camera rig, passenger templates,
 * level roots, the played level's contents, and the buses last. The order carries references: the
 * controller comes early because later steps fill its fields, and the boarding path is made with
 * the played level so that the buses can be given it. The small functions ahead of the builder
 * make the repeated parts, and the named places are shared with tests that drive to them. Level
 * roots, buses, templates and several panels are left hidden for the level code to show or copy.
 */
#pragma once
// A small flat level built in code, for the level tests and the frame benchmark: a level
// controller, four buses, a driving camera rig, and in the played level a pick-up stop with
// waiting passengers, a drop-off stop, a failure zone, camera zones, hold-ups and a cinematic
// point. Header-only so that the benchmark can build the same level.

#include <functional>
#include <string>
#include <vector>

#include "level/AnimalMovement.h"
#include "level/CameraShake.h"
#include "level/CharWalk.h"
#include "level/CinematicPoints.h"
#include "level/GamePlayScript_.h"
#include "level/LevelManager.h"
#include "level/LevelTypes.h"
#include "level/Player.h"
#include "level/charcterAssignation.h"
#include "level/charcterMovement.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/paths/WaypointPath.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/DrivingCameraRig.h"
#include "platform/vehicle/VehicleController.h"

namespace cl::test {

struct LevelSceneOptions {
    int levelCount = 12;       // entries in each level list
    int playedLevel = 0;       // the level whose root gets the stops (when inside the list)
    int passengers = 3;        // waiting at the pick-up stop
    int templates = 3;         // passenger templates per level
    int outerPaths = 3;
    bool pickPoint = true;     // flags of the first stop
    bool dropPoint = false;
    bool pickAndDrop = false;  // every level entry's isPickAndDropMission
    float walkSpeed = 8.0f;
    std::function<void(Engine&)> more;  // adds to the scene as it is built (an intro, say)
};

// Where the level's places are.
namespace where {
// Neighbouring places are at least 40 m apart. Half a 14 m trigger and half an 11 m bus come to
// 12.5 m, so a bus standing on one place does not reach the next.
inline const glm::vec3 start{0.0f, 0.3f, 0.0f};
inline const glm::vec3 pickStop{0.0f, 0.0f, 40.0f};
inline const glm::vec3 dropStop{0.0f, 0.0f, 120.0f};
inline const glm::vec3 failZone{60.0f, 0.0f, 0.0f};
inline const glm::vec3 sideZone{-60.0f, 0.0f, 0.0f};
inline const glm::vec3 frontZone{-60.0f, 0.0f, 60.0f};
inline const glm::vec3 animalWalk{120.0f, 0.0f, 0.0f};
inline const glm::vec3 charWalk{120.0f, 0.0f, 60.0f};
inline const glm::vec3 consWork{180.0f, 0.0f, 0.0f};
inline const glm::vec3 wheelChair{180.0f, 0.0f, 60.0f};
inline const glm::vec3 pedestrian{240.0f, 0.0f, 0.0f};
inline const glm::vec3 away{-200.0f, 0.3f, -200.0f};
}  // namespace where

inline SceneObject makeTrigger(Engine& e, const std::string& name, const std::string& tag, glm::vec3 pos,
                               SceneObject parent, glm::vec3 size = {8.0f, 4.0f, 14.0f}) {
    SceneObject o = e.createObject(name, parent);
    o.setTag(tag);
    o.setPosition(pos);
    auto* box = o.addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    // Half the default height, so a default box placed on the ground spans y 0 to 4. Another
    // height keeps this centre: the pedestrian's 2 m box spans y 1 to 3.
    box->center = {0.0f, 2.0f, 0.0f};
    return o;
}

inline WaypointPath* makePath(Engine& e, const std::string& name, SceneObject parent,
                              const std::vector<glm::vec3>& localPoints) {
    SceneObject o = e.createObject(name, parent);
    auto* p = o.addComponent<WaypointPath>();
    // The points become children W0, W1 and so on; the component itself is handed nothing. They
    // are local to the path: under a level root, which stays at the origin, they equal world
    // places, while under a bus they travel with it.
    for (std::size_t i = 0; i < localPoints.size(); ++i)
        e.createObject("W" + std::to_string(i), o).setLocalPosition(localPoints[i]);
    return p;
}

inline AnimState state(const char* name) {
    AnimState s;
    s.name = name;
    return s;
}

inline AnimTransition onTrigger(const char* to, const char* trigger) {
    AnimTransition t;
    t.from = "*";
    t.to = to;
    t.trigger = trigger;
    return t;
}

// "Closed" and "Close" are two states. The door begins in "Closed", but DoorClose leads to "Close"
// and no transition leads back, so a door shut after use is to be looked for under "Close".
inline AnimationController* makeDoor(Engine& e, SceneObject parent) {
    SceneObject door = e.createObject("Door", parent);
    auto* anim = door.addComponent<AnimationController>();
    anim->states = {state("Closed"), state("Open"), state("Close")};
    anim->defaultState = "Closed";
    anim->transitions = {onTrigger("Open", "DoorOpen"), onTrigger("Close", "DoorClose")};
    return anim;
}

// The level scene; the played level's objects get the stops, zones and passengers.
inline void buildLevelScene(Engine& e, const LevelSceneOptions& o) {
    // Everything, the additions from o.more included, is created between this call and endBatch.
    // Components are added before their fields are filled, so new wiring belongs inside the pair
    // too.
    e.beginBatch();
    SceneObject ground = e.createObject("Ground");
    // The box is 1 m thick and centred half a metre down, which puts its top at y 0, the height
    // the stops and zones are placed at.
    ground.setPosition({0.0f, -0.5f, 0.0f});
    ground.addComponent<BoxCollider>()->size = {2000.0f, 1.0f, 2000.0f};

    SceneObject gpObj = e.createObject("GamePlay");
    gpObj.addComponent<AudioSource>();
    auto* gp = gpObj.addComponent<GamePlayScript_>();
    gp->Click = AudioClip{"click"};
    gp->GPSound = e.createObject("GPSound", gpObj).addComponent<AudioSource>();
    gp->HornSound = e.createObject("Horn", gpObj).addComponent<AudioSource>();
    gp->GPSound_Clips_ = {AudioClip{"gp-a"}, AudioClip{"gp-b"}};
    gp->BusHorn = {AudioClip{"horn-a"}, AudioClip{"horn-b"}};

    SceneObject canvas = e.createObject("Canvas");
    auto* timeLabel = e.createObject("Time", canvas).addComponent<Label>();
    // A text of its own, so that a label the level has not written to can be told from one it has.
    timeLabel->text = "authored";
    gp->timeRemaning = timeLabel;
    gp->LevelNoTxt = e.createObject("LevelNo", canvas).addComponent<Label>();
    gp->AllControlls = e.createObject("AllControlls", canvas);
    auto hidden = [&](const char* name) {
        SceneObject x = e.createObject(name, canvas);
        x.hide();
        return x;
    };
    gp->DemoPanel = hidden("DemoPanel");
    gp->pauseDialog = hidden("pauseDialog");
    gp->LoadingPanel = hidden("LoadingPanel");
    gp->AdvertisementPanel = hidden("AdvertisementPanel");
    gp->FakeLoading_ = hidden("FakeLoading_");
    gp->EndCityMode_ = hidden("EndCityMode_");
    gp->ResetBtn_pnl_ = e.createObject("ResetBtn_pnl_", canvas);

    SceneObject rig = e.createObject("CameraRig");
    auto* rigC = rig.addComponent<DrivingCameraRig>();
    rigC->thirdPersonDistance = 10.0f;  // authored values, unlike any bus's view 1
    rigC->thirdPersonHeight = 2.0f;
    // The inner call makes Pivot first, giving the path /CameraRig/Pivot/Cam. LevelGame looks the
    // driving camera up by that path, so the names must stay in step.
    SceneObject cam = e.createObject("Cam", e.createObject("Pivot", rig));
    cam.setLocalPosition({0.0f, 1.0f, 0.0f});
    cam.addComponent<Camera>();
    auto* shake = cam.addComponent<CameraShake>();
    shake->shakeDuration = 0.5f;
    shake->setEnabled(false);
    gp->DriveCamera = rig;

    SceneObject lm = e.createObject("LevelManager");
    auto* lmC = lm.addComponent<LevelManager>();
    lmC->StartEngineBtn_ = e.createObject("StartEngineBtn", canvas);

    // Passenger templates, kept hidden; copies walk out of the bus.
    SceneObject templates = e.createObject("Templates");
    templates.hide();
    SceneObject passenger = e.createObject("Passenger", templates);
    auto* pf = passenger.addComponent<PathFollower>();
    pf->speed = o.walkSpeed;
    auto* pm = passenger.addComponent<charcterMovement>();
    // The listener is named by a string, so the compiler won't notice a renamed method. Template
    // copies end their walk with this one; the waiting passengers below end theirs with
    // SetParentObj.
    pf->onWalkEnd.add(pm, "charcterMovement.TurnOutAllPassengers_");
    // The entries are all the same object: with 3 templates, each of the ten lists refers three
    // times to the one hidden passenger. A change to that object therefore shows in all of them.
    std::vector<SceneObject> perLevel(static_cast<std::size_t>(o.templates), passenger);
    for (auto* list : {&gp->CharacterLvl1, &gp->CharacterLvl2, &gp->CharacterLvl3, &gp->CharacterLvl4,
                       &gp->CharacterLvl5, &gp->CharacterLvl6, &gp->CharacterLvl7, &gp->CharacterLvl8,
                       &gp->CharacterLvl9, &gp->CharacterLvl10})
        *list = perLevel;

    // Levels: a root each, hidden, with its start point.
    std::vector<GamePlayScript_::Levels> levels;
    std::vector<SceneObject> roots;
    for (int i = 0; i < o.levelCount; ++i) {
        SceneObject root = e.createObject("Level" + std::to_string(i));
        root.hide();
        SceneObject sp = e.createObject("Start", root);
        sp.setPosition(where::start);
        // The name counts from one and the root from zero: "L1" belongs to /Level0. Code that
        // looks up a level by path needs the index.
        levels.push_back({"L" + std::to_string(i + 1), sp, o.pickAndDrop});
        roots.push_back(root);
    }
    // The three modes get copies of one list whose entries refer to the same start points, so a
    // level index means the same place in each mode.
    gp->LevelOffroad = gp->ParkingLevel = gp->LevelCity = levels;

    // Stays empty when playedLevel is outside the list. The level then has no stops or zones, and
    // the buses are given no boarding path.
    SceneObject boardingPathObj;
    if (o.playedLevel >= 0 && o.playedLevel < o.levelCount) {
        SceneObject root = roots[static_cast<std::size_t>(o.playedLevel)];
        SceneObject pick = makeTrigger(e, "PickStop", "Parking", where::pickStop, root);
        e.createObject("Bay", pick).setLocalPosition({0.0f, 0.3f, 0.0f});
        e.createObject("Marker", pick);
        auto* pickA = pick.addComponent<charcterAssignation>();
        pickA->isPickPoint = o.pickPoint;
        pickA->isDropPoint = o.dropPoint;
        SceneObject drop = makeTrigger(e, "DropStop", "Parking", where::dropStop, root);
        e.createObject("Bay", drop).setLocalPosition({0.0f, 0.3f, 0.0f});
        e.createObject("Marker", drop);
        drop.addComponent<charcterAssignation>()->isDropPoint = true;
        // With pick and drop in one mission the drop-off starts hidden. The pick-up stop keeps a
        // reference to it in DropParkingPoint, through which it can still be reached.
        if (o.pickAndDrop) drop.hide();
        pickA->DropParkingPoint = drop;
        for (int i = 0; i < o.passengers; ++i) {
            SceneObject p = e.createObject("Waiting" + std::to_string(i), root);
            // Three passengers stand 6, 7.5 and 9 m to the side. The trigger reaches only 4 m that
            // way, so they wait outside it.
            p.setPosition(where::pickStop + glm::vec3(6.0f + 1.5f * static_cast<float>(i), 0.0f, 0.0f));
            auto* f = p.addComponent<PathFollower>();
            f->speed = o.walkSpeed;
            auto* m = p.addComponent<charcterMovement>();
            f->onWalkEnd.add(m, "charcterMovement.SetParentObj");
            // The stop is given the followers, not the objects, and none of them has a path yet.
            pickA->Charcters.push_back(f);
        }
        // A single point at (1.6, 0, 41). A bus centred on the stop is 1.25 m wide to each side,
        // so the point is 0.35 m outside its door side; at 8 m/s the nearest passenger, about 4.5
        // m away, needs a little over half a second.
        boardingPathObj = makePath(e, "BoardPath", root, {where::pickStop + glm::vec3(1.6f, 0.0f, 1.0f)})->object();
        makeTrigger(e, "FailZone", "fail", where::failZone, root);
        makeTrigger(e, "SideZone", "SideView", where::sideZone, root);
        makeTrigger(e, "FrontZone", "FrontView", where::frontZone, root);
        makeTrigger(e, "AnimalZone", "AnimalWalk", where::animalWalk, root);
        makeTrigger(e, "CharZone", "CharWalk", where::charWalk, root);

        SceneObject animal = e.createObject("Animal", root);
        auto* animalAnim = animal.addComponent<AnimationController>();
        animalAnim->states = {state("Idle")};
        auto* am = animal.addComponent<AnimalMovement>();
        am->AnimalMove = animalAnim;
        am->AnimalGrowl_AS_ = animal.addComponent<AudioSource>();
        am->AnimalGrowl_AS_->clip = AudioClip{"growl"};

        SceneObject walker = e.createObject("Walker", root);
        // Starts at x 110 with its only waypoint at x 130, so the walk leads 20 m straight through
        // the zone centred at x 120.
        walker.setPosition(where::charWalk + glm::vec3(-10.0f, 0.0f, 0.0f));
        auto* wf = walker.addComponent<PathFollower>();
        wf->path = makePath(e, "CrossPath", root, {where::charWalk + glm::vec3(10.0f, 0.0f, 0.0f)});
        SceneObject crossing = e.createObject("Crossing", root);
        // The component sits on an object of its own; the CharWalk trigger above carries nothing
        // but its tag and box. The two cinematic points below hold their components on the trigger
        // itself.
        crossing.addComponent<CharWalk>()->Char = walker;

        SceneObject cons = makeTrigger(e, "ConsPoint", "ConsWork", where::consWork, root);
        auto* cw = cons.addComponent<ConstructionWork>();
        cw->Cinemtics_surfPoint_ = e.createObject("ConsCinematic", root);
        cw->Cinemtics_surfPoint_.hide();
        SceneObject wheel = makeTrigger(e, "WheelPoint", "WheelChair", where::wheelChair, root);
        auto* wc = wheel.addComponent<WheelCinematics>();
        wc->Cinemtics_WheelChair_ = e.createObject("WheelCinematic", root);
        wc->Cinemtics_WheelChair_.hide();
        wc->Cinemtics_WheelChair_Dummy = e.createObject("WheelDummy", root);
        wc->Cinemtics_WheelChair_Dummy.hide();

        SceneObject npc = makeTrigger(e, "Pedestrian", "NPC", where::pedestrian, root, {1.0f, 2.0f, 1.0f});
        npc.addComponent<RigidBody>()->mass = 70.0f;
        npc.addComponent<AudioSource>()->clip = AudioClip{"scream"};
        auto* npcAnim = npc.addComponent<AnimationController>();
        npcAnim->states = {state("Walk"), state("Dead")};
        npcAnim->defaultState = "Walk";
        // The first "Dead" is the state, the second the trigger that leads to it. Nothing leads
        // back to "Walk".
        npcAnim->transitions = {onTrigger("Dead", "Dead")};
        npc.addComponent<PathFollower>();
    }

    // Buses, hidden as authored.
    for (int b = 0; b < 4; ++b) {
        SceneObject bus = e.createObject("Bus" + std::to_string(b));
        bus.hide();
        bus.addComponent<RigidBody>();
        auto* box = bus.addComponent<BoxCollider>();
        // With the centre below, the box spans 0.4 to 3.0 m above the bus's origin, so its
        // underside clears the ground, and the nose is 5.5 m ahead of the bus's position.
        box->size = {2.5f, 2.6f, 11.0f};
        box->center = {0.0f, 1.7f, 0.0f};
        bus.addComponent<VehicleController>();
        bus.addComponent<AudioSource>();
        for (const char* c : {"StopCam", "SideCam", "FrontCam"}) {
            SceneObject camObj = e.createObject(c, bus);
            camObj.addComponent<Camera>();
            camObj.hide();
        }
        auto* player = bus.addComponent<Player>();
        player->BusDoorSound = AudioClip{"door"};
        player->checkpointSound = AudioClip{"checkpoint"};
        player->BusDoor = makeDoor(e, bus);
        SceneObject cp = e.createObject("CharacterPoint", bus);
        // Just outside the body, 1.4 m against a half width of 1.25 m, and on the same side as the
        // boarding point. The outer paths end at x 4, 5 and 6 with the same z, so they lead
        // straight away from the bus.
        cp.setLocalPosition({1.4f, 0.0f, 3.0f});
        player->characterPoint = cp;
        // All four buses share the one boarding path, which belongs to the level and does not move
        // with them.
        if (boardingPathObj.alive()) player->paths = {boardingPathObj.getComponent<WaypointPath>()};
        for (int i = 0; i < o.outerPaths; ++i)
            player->OuterPath.push_back(makePath(e, "Out" + std::to_string(i), bus,
                                                 {{4.0f + static_cast<float>(i), 0.0f, 3.0f}}));
        // The position in this list is the bus's number: Bus0 is entry 0.
        gp->Vehicles.push_back(bus);
    }
    // Runs last, so it can find and change anything built above. An unset function has to be
    // skipped, since calling an empty std::function throws.
    if (o.more) o.more(e);
    e.endBatch();
}

}  // namespace cl::test
