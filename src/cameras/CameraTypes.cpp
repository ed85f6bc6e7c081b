/*
 * Describes the camera components to the type registry, tying each public name to a member
 * pointer: field() for data, op() for methods that take no arguments. A member left out here is
 * not reachable through these registrations. The names are plain strings, separate from the C++
 * identifiers, so renaming a member does not rename its entry.
 */
#include "cameras/CameraTypes.h"

#include "cameras/CameraController.h"
#include "cameras/SmoothOrbitCam1.h"
#include "cameras/VehicleAnchor.h"
#include "platform/content/TypeRegistry.h"

namespace cl {

void registerCameraTypes(TypeRegistry& r) {
    using S = SmoothOrbitCam1;
    // Some of these fields are running state rather than settings. start() does not clear
    // velocityX, velocityY or the pan velocities, so values set beforehand act as a first push.
    // rotation is rebuilt from the angles only while useable and EnableOrbiting are both on;
    // otherwise the value given here is the one the rig keeps. targetPanCam is absent because
    // start() looks it up among the children.
    r.add<S>("SmoothOrbitCam1")
        .field("target", &S::target)
        .field("useable", &S::useable)
        .field("EnableOrbiting", &S::EnableOrbiting)
        .field("orbitKey", &S::orbitKey)
        .field("xSpeed", &S::xSpeed)
        .field("ySpeed", &S::ySpeed)
        .field("distance", &S::distance)
        .field("distanceMin", &S::distanceMin)
        .field("distanceMax", &S::distanceMax)
        .field("limitToXAxis", &S::limitToXAxis)
        .field("limitToYAxis", &S::limitToYAxis)
        .field("yMinLimit", &S::yMinLimit)
        .field("yMaxLimit", &S::yMaxLimit)
        .field("xMinLimit", &S::xMinLimit)
        .field("xMaxLimit", &S::xMaxLimit)
        .field("smoothTime", &S::smoothTime)
        .field("rotation", &S::rotation)
        .field("velocityX", &S::velocityX)
        .field("velocityY", &S::velocityY)
        .field("enableZooming", &S::enableZooming)
        .field("zoomSpeed", &S::zoomSpeed)
        .field("enablePanning", &S::enablePanning)
        .field("panKey", &S::panKey)
        .field("panSpeed", &S::panSpeed)
        .field("LimitPan", &S::LimitPan)
        .field("PanLimitsLeftRight", &S::PanLimitsLeftRight)
        .field("PanLimitsUpDown", &S::PanLimitsUpDown)
        .field("xOffset", &S::xOffset)
        .field("yOffset", &S::yOffset)
        .field("enableAutomaticOrbiting", &S::enableAutomaticOrbiting)
        .field("orbitingSpeed", &S::orbitingSpeed)
        .field("NoObjectsBetween", &S::NoObjectsBetween)
        .field("EnableGroundHovering", &S::EnableGroundHovering)
        .field("GroundHoverDistance", &S::GroundHoverDistance)
        .field("UiBlocksInteraction", &S::UiBlocksInteraction)
        .field("InputSelection", &S::InputSelection)
        .field("tempPanPosition", &S::tempPanPosition)
        .field("velocityPanX", &S::velocityPanX)
        .field("velocityPanY", &S::velocityPanY)
        .field("resetWhenShown", &S::resetWhenShown)
        .op("CheckInput", &S::CheckInput)
        .op("ResetValues", &S::ResetValues)
        .op("CalcPan", &S::CalcPan);
    using C = CameraController;
    // start() reports a missing target or virtualCamera, but parentHandler_ may stay unset: the
    // rig then has no home to return to, and its distance, 0 at first, is clamped up to
    // minDistance, 5 by default.
    r.add<C>("CameraController")
        .field("target", &C::target)
        .field("virtualCamera", &C::virtualCamera)
        .field("rotationSpeed", &C::rotationSpeed)
        .field("minY", &C::minY)
        .field("maxY", &C::maxY)
        .field("minDistance", &C::minDistance)
        .field("maxDistance", &C::maxDistance)
        .field("scrollSpeed", &C::scrollSpeed)
        .field("parentHandler_", &C::parentHandler_)
        .field("dragButton", &C::dragButton)
        .field("twoFingerDrag", &C::twoFingerDrag)
        .field("holdToLook", &C::holdToLook);
    // The vehicle itself is no field, since follow() looks it up each time.
    r.add<VehicleAnchor>("VehicleAnchor").field("height", &VehicleAnchor::height);
}

}  // namespace cl
