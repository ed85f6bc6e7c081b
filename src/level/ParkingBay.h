#pragma once
// The end of a parking level: a marked bay (a trigger volume on this object) that the bus must
// stand in, centred, facing the bay's forward and stopped, for a moment. Then onParked runs, once;
// the level content binds it to GamePlayScript_.LevelComplete. Cones and barriers are ordinary
// "fail" triggers that the bus's trigger handler deals with.

#include <string>

#include "platform/content/Event.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class ParkingBay : public Behaviour {
    CL_COMPONENT(ParkingBay)
public:
    float maxDistance = 1.0f;   // metres between the bus and the bay's centre, on the ground
    float maxAngle = 10.0f;     // degrees between the bus's forward and the bay's forward
    float maxSpeed = 0.5f;      // km/h
    float holdSeconds = 1.0f;   // parked this long (game time) before it counts
    Event onParked;
    // Optional: its mesh shows readyColor while the bus stands aligned in the bay, idleColor else.
    SceneObject indicator;
    Color idleColor{1.0f, 0.85f, 0.1f, 1.0f};
    Color readyColor{0.15f, 0.8f, 0.25f, 1.0f};

    // What the bay sees of the bus now; the last reason it does not count, for the log and tests.
    bool busInside() const { return bus_.alive(); }
    bool aligned() const { return aligned_; }
    bool parked() const { return parked_; }
    float heldSeconds() const { return held_; }
    const std::string& notReadyReason() const { return reason_; }

protected:
    void start() override;
    void update() override;
    void onTriggerEnter(SceneObject other) override;
    void onTriggerExit(SceneObject other) override;

private:
    bool isBus(SceneObject o) const;
    bool check(SceneObject bus);  // centred, facing the bay and stopped
    void showReady(bool ready);

    SceneObject bus_;
    bool aligned_ = false;
    bool parked_ = false;
    bool shownReady_ = true;  // forces the first showReady(false) to paint
    float held_ = 0.0f;
    std::string reason_;
};

// The bay's fields and its event, for content.
void registerParkingBayTypes(TypeRegistry& registry);

}  // namespace cl
