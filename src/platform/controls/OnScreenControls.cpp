#include "platform/controls/OnScreenControls.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/ShowHide.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VectorGraphic.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {
namespace {

constexpr float kDegrees = 57.2957795f;

// The drawn graphics of a widget: its own and its children's (an icon on a pedal).
std::vector<VectorGraphic*> drawnParts(SceneObject widget) {
    std::vector<VectorGraphic*> out;
    if (!widget.alive()) return out;
    for (VectorGraphic* g : widget.getComponents<VectorGraphic>()) out.push_back(g);
    for (SceneObject ch : widget.children())
        for (VectorGraphic* g : ch.getComponents<VectorGraphic>()) out.push_back(g);
    return out;
}

// The shortest turn from a to b, in degrees.
float turnBetween(float a, float b) {
    // The added 540 keeps the fmod argument positive for angles from atan2, so the result lies
    // from -180 up to but not including 180. From 170 to -170: -340 + 540 = 200, less 180 gives
    // 20, the short way over the seam.
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}

}  // namespace

void OnScreenControls::showScheme() {
    VehicleService* vehicles = engine().services().find<VehicleService>();
    if (!vehicles) return;
    bool wheelScheme = vehicles->controlScheme() == ControlScheme::SteeringWheel;
    // Each group is switched only when its own flag differs from what the scheme asks for, so a
    // frame without a scheme change makes no setShown call.
    if (touchButtons.alive() && touchButtons.shownSelf() == wheelScheme) touchButtons.setShown(!wheelScheme);
    if (steeringGroup.alive() && steeringGroup.shownSelf() != wheelScheme) steeringGroup.setShown(wheelScheme);
}

bool OnScreenControls::pressed(SceneObject widget, const std::vector<Pointer>& pointers) const {
    // No finger down, nothing pressed: the widget's place would cost a layout of the whole canvas.
    if (pointers.empty() || !widget.alive() || !widget.shownInHierarchy()) return false;
    UiSystem* ui = engine().services().find<UiSystem>();
    if (!ui) return false;
    std::optional<UiRect> rect = ui->rectOf(widget);
    if (!rect) return false;
    const UiRect r = *rect;
    for (const Pointer& p : pointers)
        if (r.contains(p.position)) return true;
    return false;
}

void OnScreenControls::updateWheel(const std::vector<Pointer>& pointers, float dt) {
    UiSystem* ui = engine().services().find<UiSystem>();
    // A plain rectangle and a flag: the wheel may be hidden, or not laid out yet.
    UiRect wheelRect;
    bool haveRect = false;
    // Only a pointer can take the wheel or keep it: with none its place is not needed.
    if (!pointers.empty() && wheel.alive() && wheel.shownInHierarchy() && ui) {
        if (auto r = ui->rectOf(wheel)) {
            wheelRect = *r;
            haveRect = true;
        }
    }
    const UiRect* rect = haveRect ? &wheelRect : nullptr;
    const Pointer* holder = nullptr;
    for (const Pointer& p : pointers)
        if (p.id == wheelPointer_) holder = &p;
    if (!holder && rect) {
        // A finger (or the mouse) that comes down on the wheel takes it.
        for (const Pointer& p : pointers) {
            if (p.began && rect->contains(p.position)) {
                holder = &p;
                wheelPointer_ = p.id;
                glm::vec2 d = p.position - rect->center();
                grabAngle_ = std::atan2(d.y, d.x) * kDegrees;
                grabWheelAngle_ = wheelAngle_;
                break;
            }
        }
    }
    if (holder && rect) {
        glm::vec2 d = holder->position - rect->center();
        if (glm::length(d) > 4.0f) {
            float now = std::atan2(d.y, d.x) * kDegrees;
            // Screen angles grow anticlockwise (y up); the wheel turns right clockwise.
            float turned = -turnBetween(grabAngle_, now);
            float target = std::clamp(grabWheelAngle_ + turned, -wheelMaxAngle, wheelMaxAngle);
            // Keep following past a half turn: re-grab from where the wheel is now.
            grabAngle_ = now;
            grabWheelAngle_ = target;
            wheelAngle_ = target;
        }
    } else {
        wheelPointer_ = -2;
        float step = wheelReturnSpeed * dt;
        wheelAngle_ = std::abs(wheelAngle_) <= step ? 0.0f : wheelAngle_ - std::copysign(step, wheelAngle_);
    }
    // A drawn wheel turns with the steering.
    for (VectorGraphic* g : drawnParts(wheel)) g->rotation = wheelAngle_;
    if (wheelKnob.alive()) {
        auto* knob = wheelKnob.getComponent<RectTransform>();
        auto* wheelRt = wheel.alive() ? wheel.getComponent<RectTransform>() : nullptr;
        if (knob && wheelRt) {
            // The knob sits on the rim, at the top when the wheel is straight.
            float a = (90.0f - wheelAngle_) / kDegrees;
            float radius = std::min(wheelRt->sizeDelta.x, wheelRt->sizeDelta.y) * 0.4f;
            knob->anchoredPosition = {std::cos(a) * radius, std::sin(a) * radius};
        }
    }
}

void OnScreenControls::update() {
    // Comes first so that the widgets of a scheme just switched off already read as hidden in the
    // tests below.
    showScheme();
    std::vector<Pointer> pointers;
    const Input& in = input();
    for (const Touch& t : in.touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            pointers.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began});
    if (in.mouseButton(MouseButton::Left) || in.mouseButtonDown(MouseButton::Left))
        pointers.push_back({-1, in.mousePosition(), in.mouseButtonDown(MouseButton::Left)});

    // Unscaled time lets a released wheel return to the centre even when the time scale is zero.
    updateWheel(pointers, time().unscaledDeltaTime);
    VehicleService* vehicles = engine().services().find<VehicleService>();
    if (!vehicles) return;
    VehicleInput& vi = vehicles->input();
    bool onThrottle = pressed(throttle, pointers), onBrake = pressed(brake, pointers);
    bool onLeft = pressed(left, pointers), onRight = pressed(right, pointers);
    vi.throttle = onThrottle ? 1.0f : 0.0f;
    vi.brake = onBrake ? 1.0f : 0.0f;
    vi.handbrake = pressed(handbrake, pointers);
    if (vehicles->controlScheme() == ControlScheme::SteeringWheel) {
        // The wheel angle becomes a share of full steering: 67.5 of 135 gives 0.5. A limit of zero
        // or less gives no steering instead of a division by zero.
        vi.steer = wheelMaxAngle > 0 ? std::clamp(wheelAngle_ / wheelMaxAngle, -1.0f, 1.0f) : 0.0f;
    } else {
        // Left and right held together cancel out to zero.
        vi.steer = (onRight ? 1.0f : 0.0f) - (onLeft ? 1.0f : 0.0f);
    }
    showHeld(throttle, onThrottle);
    showHeld(brake, onBrake);
    showHeld(left, onLeft);
    showHeld(right, onRight);
    // updateWheel() has already settled the holder for this frame, so the mark follows the grab
    // and not whether the finger is still over the wheel.
    showHeld(wheel, wheelPointer_ != -2);
}

void OnScreenControls::showHeld(SceneObject widget, bool held) {
    for (VectorGraphic* g : drawnParts(widget)) g->held = held;
}

void OnScreenControls::onHidden() {
    // Hidden controls must not leave a pedal held down.
    if (VehicleService* vehicles = engine().services().find<VehicleService>()) vehicles->input().clear();
    wheelPointer_ = -2;
    wheelAngle_ = 0.0f;
    for (SceneObject w : {throttle, brake, left, right, wheel}) showHeld(w, false);
}

void registerControlTypes(TypeRegistry& r) {
    // Registers the show and hide component too, so one call covers both types.
    registerShowHideTypes(r);
    r.add<OnScreenControls>("OnScreenControls")
        .field("touchButtons", &OnScreenControls::touchButtons)
        .field("steeringGroup", &OnScreenControls::steeringGroup)
        .field("left", &OnScreenControls::left)
        .field("right", &OnScreenControls::right)
        .field("wheel", &OnScreenControls::wheel)
        .field("wheelKnob", &OnScreenControls::wheelKnob)
        .field("throttle", &OnScreenControls::throttle)
        .field("brake", &OnScreenControls::brake)
        .field("handbrake", &OnScreenControls::handbrake)
        .field("wheelMaxAngle", &OnScreenControls::wheelMaxAngle)
        .field("wheelReturnSpeed", &OnScreenControls::wheelReturnSpeed);
}

}  // namespace cl
