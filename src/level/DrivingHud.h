#pragma once
// What the driving screen shows about the bus and the task: speed, gear, fuel, passengers on
// board, the way and distance to the next stop, the indicators, a mini-map of the level and the
// objective in words. It only reads the level: the bus, its trigger handler's passenger count,
// the stops (a stop is reached once its trigger is switched off), the parking bay and the route.

#include <string>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class Icon;
class Image;
class Label;
class MiniMap;

class DrivingHud : public Behaviour {
    CL_COMPONENT(DrivingHud)
public:
    // --- designer-set; any may be left out ---
    Ref<Label> Speed;         // whole km/h
    Ref<Label> Gear;          // D, N or R
    Ref<Image> Fuel;          // a filled image: the tank's level
    Ref<Label> Passengers;    // on board
    Ref<Icon> StopArrow;      // points at the next stop, straight up when it is dead ahead
    Ref<Label> StopDistance;  // "240 m", "1.2 km"
    Ref<Label> Objective;
    Ref<MiniMap> Map;
    Ref<Icon> IndicatorLeft, IndicatorRight;  // lit while the bus indicates
    Color pickUpColor{1.0f, 0.78f, 0.1f, 1.0f};
    Color dropOffColor{0.18f, 0.42f, 0.87f, 1.0f};
    Color parkingColor{1.0f, 0.85f, 0.1f, 1.0f};
    Color indicatorOnColor{0.3f, 0.95f, 0.35f, 1.0f};
    Color indicatorOffColor{1.0f, 1.0f, 1.0f, 0.25f};

    // The place the bus should drive to now (a stop's bay or the parking bay); none when there
    // is nothing left to drive to.
    SceneObject nextTarget() const { return target_; }

protected:
    void update() override;

private:
    struct Stop {
        SceneObject object;
        bool pickUp = false;
        float along = 0.0f;  // where it lies along the route, for the order
    };
    bool findLevel();
    void showTarget(SceneObject bus);
    std::string objectiveText(const Stop* next, const Stop* last) const;

    bool found_ = false;
    std::vector<Stop> stops_;  // route order
    SceneObject bay_;
    SceneObject target_;
};

void registerDrivingHudTypes(TypeRegistry& registry);

}  // namespace cl
