// The bus's trigger handler.
#include "level/Player.h"

#include <glm/geometric.hpp>

#include "level/AnimalMovement.h"
#include "level/CharWalk.h"
#include "level/CinematicPoints.h"
#include "level/GamePlayScript_.h"
#include "level/LevelServices.h"
#include "level/charcterAssignation.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/paths/WaypointPath.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"
#include "state/GameManager.h"

namespace cl {


namespace {

// Only a BoxCollider is switched off; an object without one is left as it is.
void switchTriggerOff(const SceneObject& o) {
    if (auto* box = o.getComponent<BoxCollider>()) box->setEnabled(false);
}

}  // namespace

void Player::awake() {
    // Published in awake so that other behaviours can find the bus through instance().
    instance(engine()) = this;
    BusController = object().getComponent<VehicleController>();
    BusRigid = object().getComponent<RigidBody>();
}

// Run as a sequence because a stop waits between its steps; leaving a zone has no waits and is a
// plain call.
void Player::onTriggerEnter(SceneObject other) { startSequence(HandleTriggerEnter(other)); }

void Player::onTriggerExit(SceneObject other) { HandleTriggerExit(other); }

// A kinematic body is not moved by forces or gravity, so the bus stays where it is put until this
// is called with false.
void Player::holdBus(bool held) {
    if (RigidBody* body = BusRigid.get()) body->setKinematic(held);
}

// The child's position in the active vehicle selects the view: 0 at a stop, 1 in a SideView zone,
// 2 in a FrontView zone or a hold-up. The order of those children in the scene therefore matters.
// A vehicle with too few is left alone: index 2 needs at least three.
void Player::cameraChild(int index, bool shown) {
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    if (!gp || !gp->ActiveVehicle.alive() || gp->ActiveVehicle.childCount() <= index) return;
    gp->ActiveVehicle.child(index).setShown(shown);
}

void Player::BusDoorSounds() {
    if (auto* src = object().getComponent<AudioSource>()) src->playOneShot(BusDoorSound);
}

void Player::CheckpointSounds() {
    if (auto* src = object().getComponent<AudioSource>()) src->playOneShot(checkpointSound);
}

void Player::HitAndKill_() {}

// The tag picks one branch, and a tag that matches none does nothing. Several branches retag their
// trigger to "Untagged", which is how they keep it from firing again.
TimedSequence Player::HandleTriggerEnter(SceneObject other) {
    if (!other.alive()) co_return;
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    const std::string tag = other.tag();
    if (tag == "Parking") {
        stopArrival(other);
        co_await waitSeconds(1.4f);
        BusDoorSounds();
        if (BusDoor) BusDoor->setTrigger("DoorOpen");
        // The stop may have been destroyed during the wait, so it is tested again before its
        // component is read.
        auto* stop = other.alive() ? other.getComponent<charcterAssignation>() : nullptr;
        if (!stop) {
            log::error(str("Player: stop ", other.alive() ? other.path() : "(gone)", " has no charcterAssignation"));
            co_return;
        }
        if (stop->isPickPoint) {
            // Boarding starts 1.4 + 1.5 = 2.9 seconds after the bus touched the stop, while a
            // drop-off starts its walk-out right after the door trigger, at 1.4 seconds.
            co_await waitSeconds(1.5f);
            if (other.alive()) pickUpStart(other);
        } else if (stop->isDropPoint) {
            walkOutStart();
        }
        // Neither flag: the door stays open and the bus held.
    } else if (tag == "SideView" || tag == "FrontView") {
        // The zone's view stays until HandleTriggerExit hides the same child and brings the
        // driving camera back.
        if (gp) gp->setDrivingCamera(false);
        cameraChild(tag == "SideView" ? 1 : 2, true);
    } else if (tag == "AnimalWalk" || tag == "CharWalk") {
        startSequence(holdUp(other, tag == "AnimalWalk"));
    } else if (tag == "fail") {
        failureZone(other);
    } else if (tag == "NPC") {
        pedestrianHit(other);
    } else if (tag == "WheelChair" || tag == "SurfPoint" || tag == "AccidentPoint" || tag == "ConsWork") {
        cinematicPoint(other);
    }
}

void Player::HandleTriggerExit(SceneObject other) {
    if (!other.alive()) return;
    const std::string& tag = other.tag();
    // Only the camera zones have something to undo on leaving; the other triggers end their
    // effects elsewhere or keep them.
    if (tag != "SideView" && tag != "FrontView") return;
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get()) gp->setDrivingCamera(true);
    cameraChild(tag == "SideView" ? 1 : 2, false);
}

// Takes control from the player and puts the bus exactly in the bay. The stop's children are used
// by position: child 0 marks the bay and child 1 is hidden on arrival. MoveFromParking later
// releases the bus and restores the controls and camera.
void Player::stopArrival(SceneObject stop) {
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    CheckpointSounds();
    if (gp) setShownIfSet(gp->AllControlls, false);
    if (stop.childCount() > 1) stop.child(1).hide();
    switchTriggerOff(stop);  // a stop fires once
    // Read before holdBus and the move into the bay, while the body still has its driving speed.
    // The factor turns m/s into km/h: 5 m/s is noted as 18.
    if (RigidBody* body = BusRigid.get(); body && gp) gp->noteStopArrival(glm::length(body->velocity()) * 3.6f);
    holdBus(true);
    if (stop.childCount() > 0) {
        SceneObject bay = stop.child(0);
        // The bus takes the marker's position and rotation, however crookedly it came in.
        object().setPosition(bay.position());
        object().setRotation(bay.rotation());
    } else {
        log::error(str("Player: stop ", stop.path(), " has no bay marker (child 0)"));
    }
    if (gp) gp->setDrivingCamera(false);
    cameraChild(0, true);
}

// Sends the stop's passengers along the one shared boarding path, then shows the drop-off stop if
// the level has one to show.
void Player::pickUpStart(SceneObject stopObject) {
    auto* stop = stopObject.getComponent<charcterAssignation>();
    if (!stop) return;
    WaypointPath* boarding = paths.empty() ? nullptr : paths[0].get();
    if (!boarding) log::error("Player: no boarding path (paths[0]) to walk the passengers to the door");
    for (auto& c : stop->Charcters) {
        PathFollower* f = c.get();
        if (!f || !boarding) continue;
        f->setPath(boarding);
        f->startMoving();
    }
    // The length of the list, which loopDelay later uses as the number of passengers to walk out.
    TotalPassenger = static_cast<int>(stop->Charcters.size());
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    ModeSelected mode = GameManager::Instance(engine()).SelectedMode_;
    if (!gp || mode == ModeSelected::Parking) return;
    // Parking has returned above, so a mode other than OffroadWorld reads the city table here.
    auto& table = mode == ModeSelected::OffroadWorld ? gp->LevelOffroad : gp->LevelCity;
    auto* level = itemAt(table, gp->LevelIndex, "Player: level entry for the pick-and-drop check");
    // The drop-off stop appears only now, once the passengers have been sent to the door.
    if (level && level->isPickAndDropMission && stop->DropParkingPoint.alive()) stop->DropParkingPoint.show();
}

void Player::walkOutStart() {
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    if (!gp) return;
    ModeSelected mode = GameManager::Instance(engine()).SelectedMode_;
    int n = gp->LevelIndex;
    // A level entry with passengers of its own walks them out; otherwise the index decides, as
    // far as there are CharacterLvl lists (off-road) or city levels (city).
    const GamePlayScript_::Levels* entry = gp->levelEntry(n);
    bool own = mode != ModeSelected::Parking && entry && !entry->passengers.empty();
    // Without passengers of its own, off-road index 9 walks but 10 does not, and city index 4
    // walks but 5 does not.
    bool walks = own || (mode == ModeSelected::OffroadWorld && n >= 0 && n <= 9) ||
                 (mode == ModeSelected::CityMode && n >= 0 && n <= 4);
    if (walks) StartWalkOut(n);
}

void Player::StartWalkOut(int levelIndex) { startSequence(loopDelay(levelIndex)); }

// Creates one passenger every 0.7 seconds, the first without delay. With TotalPassenger 3 they
// appear at 0, 0.7 and 1.4 seconds, and the sequence ends at 2.1. A total of 0 ends it at once.
TimedSequence Player::loopDelay(int levelIndex) {
    for (int i = 0;; ++i) {
        if (i >= TotalPassenger) co_return;
        // Looked up again on each pass, because the level controller may have changed or gone
        // during the wait.
        GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
        const std::vector<SceneObject>* templates = gp ? gp->characterTemplates(levelIndex) : nullptr;
        if (!templates) {
            log::error(str("Player: no passenger templates for level index ", levelIndex));
            co_return;
        }
        // Content must give a template and a walk-out path per passenger; a short list ends the
        // walk-out here instead of reaching past it.
        if (i >= static_cast<int>(templates->size()) || !(*templates)[static_cast<std::size_t>(i)].alive()) {
            log::error(str("Player: passenger template ", i, " of level index ", levelIndex, " is missing (",
                           templates->size(), " set)"));
            co_return;
        }
        if (i >= static_cast<int>(OuterPath.size()) || !OuterPath[static_cast<std::size_t>(i)]) {
            log::error(str("Player: walk-out path OuterPath[", i, "] is missing (", OuterPath.size(), " set)"));
            co_return;
        }
        if (!characterPoint.alive()) {
            log::error("Player: characterPoint is not set; nowhere to create the passengers");
            co_return;
        }
        // The copy gets characterPoint's parent, so the local position copied below means the same
        // place in the world.
        SceneObject copy = engine().instantiate((*templates)[static_cast<std::size_t>(i)], characterPoint.parent());
        Character.push_back(copy);
        copy.setLocalPosition(characterPoint.localPosition());
        copy.show();
        if (auto* f = copy.getComponent<PathFollower>()) {
            f->setPath(OuterPath[static_cast<std::size_t>(i)]);
            f->startMoving();
        }
        co_await waitSeconds(0.7f);
    }
}

// Reverses stopArrival: the body is released, the controls and driving camera return and the
// stop's view is hidden. The stop's own trigger stays off.
void Player::MoveFromParking() {
    isInFinish = true;
    holdBus(false);
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    if (gp) {
        setShownIfSet(gp->AllControlls, true);
        gp->setDrivingCamera(true);
    }
    cameraChild(0, false);
}

// Stops the bus for a fixed time while an animal or a pedestrian crosses. The trigger is passed by
// value because the sequence outlives the call that started it.
TimedSequence Player::holdUp(SceneObject trigger, bool animal) {
    // Done before the wait, so touching this trigger again cannot start a second hold-up.
    trigger.setTag("Untagged");
    holdBus(true);
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    if (gp) {
        setShownIfSet(gp->AllControlls, false);
        gp->setDrivingCamera(false);
    }
    cameraChild(2, true);
    if (animal) {
        if (AnimalMovement* a = AnimalMovement::instance(engine()).get())
            a->AnimalWalk();
        else
            log::error("Player: no AnimalMovement in the scene for the animal crossing");
    } else {
        // No CharWalk, a Char that is gone and a Char without a follower all end in the same error
        // below.
        CharWalk* w = CharWalk::instance(engine()).get();
        PathFollower* f = w && w->Char.alive() ? w->Char.getComponent<PathFollower>() : nullptr;
        if (f)
            f->startMoving();
        else
            log::error("Player: no CharWalk pedestrian with a path follower for the crossing");
    }
    // The nine seconds do not depend on the walker's progress, and they pass even when no walker
    // was found.
    co_await waitSeconds(9.0f);
    holdBus(false);
    // Fetched again, since the pointer from before the wait may no longer be valid.
    gp = GamePlayScript_::instance(engine()).get();
    if (gp) setShownIfSet(gp->AllControlls, true);
    cameraChild(2, false);
    if (gp) gp->setDrivingCamera(true);
}

void Player::failureZone(SceneObject trigger) {
    trigger.setTag("Untagged");
    holdBus(true);
    switchTriggerOff(trigger);
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get()) {
        // Noted before LevelFailed, so the zone is already known when the level fails.
        gp->noteFailureZone(trigger);
        gp->LevelFailed();
    }
}

void Player::pedestrianHit(SceneObject npc) {
    // One hit per pedestrian: further contact before the delayed destroy finds no matching tag.
    npc.setTag("Untagged");
    if (auto* src = npc.getComponent<AudioSource>()) src->play();
    AnimationController* anim = npc.getComponent<AnimationController>();
    if (!anim) anim = npc.getComponentInChildren<AnimationController>(true);
    if (anim) anim->setTrigger("Dead");
    // Stopped before the impulse, so path following does not work against it.
    if (auto* f = npc.getComponent<PathFollower>()) f->stopMoving();
    glm::vec3 d = object().position() - npc.position();
    float len = glm::length(d);
    // Scaled to length 1, so the impulse has the size of throwForce at any distance. Coinciding
    // positions give a zero vector instead of a division by zero.
    d = len > 1e-6f ? d / len : glm::vec3(0.0f);
    if (auto* body = npc.getComponent<RigidBody>()) body->addImpulse(throwForce * d);
    // The delay leaves time for the sound and the "Dead" animation.
    engine().destroy(npc, destroyDelay);
    HitAndKill_();
}

void Player::cinematicPoint(SceneObject trigger) {
    // Copied before the retagging, because the original tag still selects the behaviour and
    // appears in the error.
    const std::string tag = trigger.tag();
    trigger.setTag("Untagged");
    CinematicPointBase* point = nullptr;
    if (tag == "WheelChair") point = trigger.getComponent<WheelCinematics>();
    else if (tag == "SurfPoint") point = trigger.getComponent<surfPoint>();
    else if (tag == "AccidentPoint") point = trigger.getComponent<AccidentPoint>();
    else point = trigger.getComponent<ConstructionWork>();
    // The point receives the bus's body before holdBus makes it kinematic.
    if (point)
        point->ActiveWheelCinematics_(BusRigid.get());
    else
        log::error(str("Player: cinematic point ", trigger.path(), " has no ", tag, " behaviour"));
    holdBus(true);
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get()) setShownIfSet(gp->AllControlls, false);
}


}  // namespace cl
