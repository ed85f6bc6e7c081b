#pragma once
// Assisted driving: while the setting is on, the bus keeps a steady speed (less in tight turns),
// slows for the next stop and creeps into it so that the boarding starts, and brakes for whatever
// stands ahead on the way it is turning (a ball swept ahead of the bumper: scenery, traffic).
// The player only steers, with the wheel, the arrows or the keys; a pedal the player holds wins.
// It works the pedals of the player's bus and nothing else: the level's rules stay as they are.

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

class Engine;
class GamePlayScript_;

struct AssistTuning {
    float cruise = 8.5f;         // m/s on a straight road (about 30 km/h)
    float turnSlowdown = 0.45f;  // share of the cruise given up at full lock
    float creep = 2.2f;          // m/s at which the bus rolls into a stop or up to an obstacle
    float stopDecel = 1.1f;      // m/s² planned for a stop: a gentle stop
    float obstacleDecel = 2.2f;  // m/s² planned for an obstacle
    float gap = 3.0f;            // metres kept free in front of the bumper
    float frontReach = 6.0f;     // metres from the bus's origin to its front bumper
    float castHeight = 1.6f;     // of the swept ball's centre above the origin
    float castRadius = 1.1f;
    float wheelbase = 6.0f;      // for the arc the bus is turning on
};

class AssistedDriving : public PedalAssist {
public:
    explicit AssistedDriving(Engine& engine, AssistTuning tuning = {});

    void assist(VehicleController& vehicle, VehicleInput& input, float dt) override;

    // What it aimed at on the last step, for the log and tests: m/s, and why it was below cruise.
    enum class Reason { Cruise, Turn, Stop, Bay, Obstacle };
    float targetSpeed() const { return target_; }
    Reason reason() const { return reason_; }
    SceneObject obstacle() const { return obstacle_; }

private:
    void findLevel(GamePlayScript_* level);
    float forStops(VehicleController& vehicle, float cruise);
    float forObstacle(VehicleController& vehicle, float speed, float cruise);

    Engine& engine_;
    AssistTuning t_;
    const void* level_ = nullptr;  // the level controller the stops below were found for
    std::vector<SceneObject> stops_;
    SceneObject bay_;
    float target_ = 0.0f;
    Reason reason_ = Reason::Cruise;
    SceneObject obstacle_;
};

// Sets the aid on the vehicle service; it acts only while the setting is on.
void installAssistedDriving(Engine& engine);

}  // namespace cl
