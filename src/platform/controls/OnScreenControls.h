#pragma once
// The on-screen driving controls of a phone or tablet: touch-screen buttons (left, right) or a
// steering wheel turned by a finger or the mouse, and pedals (throttle, brake). They feed the
// vehicle package the way the keyboard does, and several fingers work at once.
//
// Placed in content on the panel that holds the controls; the widgets are ordinary UI objects
// (an Image each) named by the fields below. The group of the scheme not in use is hidden.

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class OnScreenControls : public Behaviour {
    CL_COMPONENT(OnScreenControls)
public:
    SceneObject touchButtons;   // the group shown for the touch-screen button scheme
    SceneObject steeringGroup;  // the group shown for the steering-wheel scheme
    SceneObject left, right;    // buttons of the touch scheme
    SceneObject wheel;          // the wheel of the steering scheme
    SceneObject wheelKnob;      // a mark on the wheel's rim that shows how far it is turned
    SceneObject throttle, brake, handbrake;  // pedals, in both schemes
    float wheelMaxAngle = 135.0f;  // degrees of wheel turn for full steering
    float wheelReturnSpeed = 360.0f;  // degrees per second back to the centre when let go

    float wheelAngle() const { return wheelAngle_; }  // degrees, positive clockwise (right)

protected:
    void update() override;
    void onHidden() override;

private:
    struct Pointer {
        int id;           // touch id, or -1 for the mouse
        glm::vec2 position;
        bool began;
    };
    void showScheme();
    bool pressed(SceneObject widget, const std::vector<Pointer>& pointers) const;
    void updateWheel(const std::vector<Pointer>& pointers, float dt);
    void showHeld(SceneObject widget, bool held);  // its drawn icons show the finger on it

    float wheelAngle_ = 0.0f;
    int wheelPointer_ = -2;  // -2: nobody holds the wheel
    float grabAngle_ = 0.0f, grabWheelAngle_ = 0.0f;
};

void registerControlTypes(TypeRegistry& registry);

}  // namespace cl
