#pragma once
// The handler on every city level's root: when the level controller enables it on the level
// being played, it puts a walker on each of the level's paths and opens the level with its own
// cinematic. The start-engine button and the player camera come back when that cinematic ends.

#include <random>
#include <vector>

#include "level/LevelServices.h"
#include "platform/core/Object.h"

namespace cl {

class WaypointPath;

class CityLevelsHandler : public Behaviour {
    CL_COMPONENT(CityLevelsHandler)
public:
    std::vector<SceneObject> Npcs_;          // walker templates
    std::vector<Ref<WaypointPath>> paths_;   // one walker on each
    SceneObject StartCinematics_;            // the opening cinematic, authored hidden
    bool StartCinematicsDone_ = false;

    void SpawnNPCs_();
    void LevelCutScene_();
    TimedSequence startCinemativcs_();
    void Cinematics_Done_();

    // The walkers SpawnNPCs_ created, in path order.
    const std::vector<SceneObject>& walkers() const { return walkers_; }

protected:
    void start() override;

private:
    std::vector<SceneObject> walkers_;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace cl
