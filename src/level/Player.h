#pragma once
// The bus's trigger handler: stops, camera zones, hold-ups, failure zones, pedestrians and
// cinematic points, recognised by the tag of the trigger the bus touched. Holds the passenger
// counters that decide when the bus may leave a stop and when the level is complete.

#include <vector>

#include "platform/content/Asset.h"
#include "platform/core/Object.h"
#include "level/LevelServices.h"

namespace cl {

class AnimationController;
class WaypointPath;
class VehicleController;
class RigidBody;

class Player : public Behaviour {
    CL_COMPONENT(Player)
public:
    AudioClip BusDoorSound;
    AudioClip checkpointSound;
    Ref<AnimationController> BusDoor;
    std::vector<Ref<WaypointPath>> paths;
    std::vector<Ref<WaypointPath>> OuterPath;
    SceneObject characterPoint;
    std::vector<SceneObject> Character;
    std::vector<SceneObject> TempCharacter;
    int TotalPassenger = 0;
    int counter_ = 0;
    bool isInFinish = false;
    Ref<VehicleController> BusController;
    Ref<RigidBody> BusRigid;
    static Ref<Player>& instance(Engine& engine) { return instanceSlot<Player>(engine); }
    float throwForce = 5.0f;
    float destroyDelay = 3.0f;

    TimedSequence HandleTriggerEnter(SceneObject other);
    void HandleTriggerExit(SceneObject other);
    void MoveFromParking();
    void BusDoorSounds();
    void CheckpointSounds();
    void HitAndKill_();
    // The walk-out of the drop-off stop, for the level index whose passenger templates it uses
    // (one operation instead of a copy per level).
    TimedSequence loopDelay(int levelIndex);
    void StartWalkOut(int levelIndex);

protected:
    void awake() override;
    void onTriggerEnter(SceneObject other) override;
    void onTriggerExit(SceneObject other) override;

private:
    void stopArrival(SceneObject stop);
    void pickUpStart(SceneObject stop);
    void walkOutStart();
    TimedSequence arriveAtStop(SceneObject stop);
    TimedSequence holdUp(SceneObject trigger, bool animal);
    void failureZone(SceneObject trigger);
    void pedestrianHit(SceneObject npc);
    void cinematicPoint(SceneObject trigger);
    void holdBus(bool held);
    void cameraChild(int index, bool shown);
};

}  // namespace cl
