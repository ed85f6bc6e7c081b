/*
 * Turns mouse or touch input into turning speeds, a wanted distance and a pan offset, then places
 * the rig around its target in lateUpdate(). update() notes whether the pointer or a touch is over
 * the user interface, which the input methods consult through uiBlocked(). Input changes distance,
 * while lerpDistance trails behind it and is what the pose uses. start() has to record the
 * starting pose before onShown() can restore it.
 */
#include "cameras/SmoothOrbitCam1.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiSystem.h"

namespace cl {

namespace {

// The clamp matters on long frames: with smoothTime 2 and a 0.6 s frame, t would be 1.2 and
// overshoot b; it lands on b instead.
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

constexpr float kUnbounded = 100000.0f;  // a ray "without end" that Bullet can still handle

}  // namespace

// A later change to InputSelection takes effect only when this is called again.
void SmoothOrbitCam1::CheckInput() {
    switch (InputSelection) {
        case InputType::AUTOMATIC: useTouch = true; break;
        case InputType::MOUSE: useTouch = false; break;
        case InputType::TOUCH: useTouch = true; break;
        default: useTouch = false; break;
    }
}

void SmoothOrbitCam1::start() {
    CheckInput();
    SceneObject self = object();
    glm::vec2 yp = yawPitchOf(self.rotation());
    // The angles are named after the axis turned about: rotationYAxis is yaw, rotationXAxis is
    // pitch.
    rotationYAxis = yp.x;
    rotationXAxis = yp.y;
    lerpDistance = distance;
    if (auto* body = self.getComponent<RigidBody>()) body->freezeRotation = true;
    // Keeps the configured lower limit, because groundHovering() overwrites yMinLimit.
    storedLimit = yMinLimit;
    if (auto* cam = self.getComponentInChildren<Camera>(true)) targetPanCam = cam->object();
    eventSystem = engine().services().find<UiSystem>();
    startPosition_ = self.position();
    startRotation_ = self.rotation();
    startDistance_ = distance;
    started_ = true;
}

void SmoothOrbitCam1::onShown() {
    // Before start() the saved pose still holds its defaults, and restoring it would put the rig
    // at the origin with distance 0.
    if (!started_ || !resetWhenShown) return;
    object().setPose(startPosition_, startRotation_);
    distance = lerpDistance = startDistance_;
    yMinLimit = storedLimit;
    rotation = startRotation_;
    // Must come after setPose() and the distance, as it derives the angles and the pan scale from
    // them.
    ResetValues();
}

void SmoothOrbitCam1::ResetValues() {
    glm::vec2 yp = yawPitchOf(object().rotation());
    rotationYAxis = yp.x;
    rotationXAxis = yp.y;
    velocityX = velocityY = 0.0f;
    // Keeps the pan where it is: the inverse of the pan placement's scaling.
    float k = distance / 10.0f;
    // At distance 5 and a pan of 2, k is 0.5 and the velocity becomes -4; placePan() then computes
    // -4 * 5 / -10 = 2 again. A zero distance would divide by zero.
    if (k != 0.0f) {
        velocityPanX = -tempPanPosition.x / k;
        velocityPanY = -tempPanPosition.y / k;
    }
}

// Unlike the turning speeds, the pan velocities never fade: they are a running sum of drags that
// placePan() turns into a position.
void SmoothOrbitCam1::CalcPan() {
    if (uiBlocked()) return;
    glm::vec2 axes = mouseAxes(input());
    velocityPanX += panSpeed * axes.x * 0.2f;
    velocityPanY += panSpeed * axes.y * 0.2f;
}

void SmoothOrbitCam1::CalcPanMobile(float veloDeltaX, float veloDeltaY) {
    if (uiBlocked()) return;
    velocityPanX += veloDeltaX;
    velocityPanY += veloDeltaY;
}

void SmoothOrbitCam1::update() {
    // Without a UiSystem uiBlocking stays false, so the interface never blocks input.
    if (!eventSystem) return;
    const Input& in = input();
    bool over = in.pointerOverWidget();
    for (int i = 0; i < 3 && !over && i < in.touchCount(); ++i) over = eventSystem->hitTest(in.touch(i).position).alive();
    uiBlocking = over;
}

// The axes are already movement per frame, so dt plays no part. One wheel step away from the
// player gives 0.1, which at zoomSpeed 1 shortens the distance by 0.5.
void SmoothOrbitCam1::mouseInput(float dt) {
    (void)dt;
    const Input& in = input();
    doOrbit = keyHeld(in, orbitKey);
    if (doOrbit && !uiBlocked()) {
        glm::vec2 axes = mouseAxes(in);
        if (!limitToXAxis) velocityX += xSpeed * axes.x * 0.2f;
        if (!limitToYAxis) velocityY += ySpeed * axes.y * 0.2f;
    }
    // The wheel zooms even over the user interface.
    if (enableZooming) distance = clampTo(distance + scrollAxis(in) * zoomSpeed * -5.0f, distanceMin, distanceMax);
}

void SmoothOrbitCam1::touchInput(float dt) {
    const Input& in = input();
    Touch t0 = in.touch(0);
    // Rescales the touch's movement from its own time span to this frame's; the added 0.001 avoids
    // dividing by zero.
    float r = dt / (t0.deltaTime + 0.001f);
    if (in.touchCount() == 1 && !uiBlocked()) {
        if (!limitToXAxis) velocityX += xSpeed * t0.deltaPosition.x * r * 0.01f;
        if (!limitToYAxis) velocityY += ySpeed * t0.deltaPosition.y * r * 0.01f;
    }
    if (in.touchCount() == 2) {
        Touch t1 = in.touch(1);
        // Subtracting each delta gives the fingers' previous places. Spreading from 100 to 120
        // makes before - now equal -20, which sends the wanted distance to distanceMin; an
        // unchanged gap leaves it alone.
        float before = glm::length((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition));
        float now = glm::length(t0.position - t1.position);
        if (enableZooming && !uiBlocked()) {
            // Any pinch drives the wanted distance to a bound; the lerp alone sets the pace.
            float wanted = clampTo(distance + (before - now) * 100000.0f * zoomSpeed, distanceMin, distanceMax);
            // With zoomSpeed 1, smoothTime 2 and dt 0.02 the factor is 0.004, so a distance of 5
            // heading for 3 becomes 4.992 in this frame.
            distance = lerp(distance, wanted, zoomSpeed * dt * smoothTime * 0.1f);
        }
    }
}

void SmoothOrbitCam1::panInput(float dt) {
    const Input& in = input();
    if (!useTouch) {
        if (useable && keyHeld(in, panKey) && enablePanning) CalcPan();
        return;
    }
    Touch t0 = in.touch(0);
    float r = dt / (t0.deltaTime + 0.001f);
    // panKey picks the gesture: Mouse0 means one finger pans, anything else means two. One finger
    // also orbits in touchInput() unless limitToXAxis and limitToYAxis are set.
    if (in.touchCount() == 2 && enablePanning && useable && panKey != KeyCode::Mouse0) {
        Touch t1 = in.touch(1);
        glm::vec2 step = ((panSpeed * t0.deltaPosition * r * 0.05f) + (panSpeed * t1.deltaPosition * r * 0.05f)) * 0.5f;
        CalcPanMobile(step.x, step.y);
    }
    if (in.touchCount() == 1 && enablePanning && useable && panKey == KeyCode::Mouse0) {
        glm::vec2 step = panSpeed * t0.deltaPosition * r * 0.05f;
        CalcPanMobile(step.x, step.y);
    }
}

void SmoothOrbitCam1::lineOfSight(float dt) {
    PhysicsWorld* world = findPhysics(engine());
    if (!world) return;
    QueryFilter filter;
    filter.ignoreBody = target;  // the target's own body is what is looked at, not in the way
    auto hit = world->linecast(target.position(), object().position(), filter);
    if (!hit) return;
    // Changes only the wanted distance, so lerpDistance still smooths the move.
    distance = lerp(distance, std::max(distance - hit->distance, distanceMin), dt * smoothTime * 0.5f);
}

void SmoothOrbitCam1::groundHovering() {
    PhysicsWorld* world = findPhysics(engine());
    if (!world) return;
    QueryFilter filter;
    filter.ignoreBody = object();
    auto hit = world->raycast(object().position(), glm::vec3(0, -1, 0), kUnbounded, filter);
    if (!hit) return;
    float h = hit->distance;
    if (h > GroundHoverDistance) yMinLimit = storedLimit;
    // With the ground 4 below, GroundHoverDistance 5 and a pitch of 12, the lower limit becomes
    // 12. It applies from the next frame, since lateUpdate() has already clamped the pitch.
    if (h < GroundHoverDistance) yMinLimit = rotationXAxis;  // no lower while this close to the ground
}

void SmoothOrbitCam1::placePan(float dt) {
    // Scaling by distance lets a drag shift the picture about equally near and far. Computed
    // before the early return, so ResetValues() has a current value to invert.
    tempPanPosition = glm::vec3(velocityPanX * distance / -10.0f, velocityPanY * distance / -10.0f, 0.0f);
    if (!targetPanCam.alive() || !useable || !enablePanning) return;
    glm::vec3 p = targetPanCam.localPosition();
    float f = std::clamp(dt * smoothTime * 1.5f, 0.0f, 1.0f);
    p += (tempPanPosition - p) * f;
    // Limits the camera's position only; the summed velocities may run past the bounds.
    if (LimitPan) {
        p.x = clampTo(p.x, PanLimitsLeftRight.x, PanLimitsLeftRight.y);
        p.y = clampTo(p.y, PanLimitsUpDown.x, PanLimitsUpDown.y);
    }
    targetPanCam.setLocalPosition(p);
}

void SmoothOrbitCam1::lateUpdate() {
    if (!target.alive()) return;
    float dt = time().deltaTime;
    if (!useTouch) mouseInput(dt);
    else touchInput(dt);

    // Velocities are degrees per frame, added without dt.
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    // A pair of limits both set to 0 means no limit on that angle.
    if (!(yMinLimit == 0.0f && yMaxLimit == 0.0f)) rotationXAxis = clampTo(rotationXAxis, yMinLimit, yMaxLimit);
    if (!(xMinLimit == 0.0f && xMaxLimit == 0.0f)) rotationYAxis = clampTo(rotationYAxis, xMinLimit, xMaxLimit);
    if (useable && EnableOrbiting) rotation = fromPitchYaw(rotationXAxis, rotationYAxis);

    panInput(dt);
    if (NoObjectsBetween) lineOfSight(dt);
    if (EnableGroundHovering) groundHovering();

    lerpDistance = lerp(lerpDistance, distance, smoothTime * dt);
    // The offsets are added after the rotation, so they run along world axes.
    object().setPose(target.position() + rotation * glm::vec3(0, 0, -lerpDistance) + glm::vec3(xOffset, yOffset, 0),
                     rotation);

    // The pull towards orbitingSpeed and the fade below balance out: with smoothTime 2 and dt 0.02
    // the speed settles near 0.49 of orbitingSpeed.
    if (enableAutomaticOrbiting) velocityX = lerp(velocityX, orbitingSpeed, dt * smoothTime);
    velocityX = lerp(velocityX, 0.0f, dt * smoothTime);
    velocityY = lerp(velocityY, 0.0f, dt * smoothTime);

    placePan(dt);
}

}  // namespace cl
