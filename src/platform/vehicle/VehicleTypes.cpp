// Content names of the vehicle package's components and their designer-set fields.
#include "platform/content/TypeRegistry.h"
#include "platform/traffic/Traffic.h"
#include "platform/vehicle/DrivingCameraRig.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/VehicleController.h"

namespace cl {

// Binds text names to C++ members so that content can set fields and trigger methods on the
// vehicle package's types. Each chain names a type, then ties field names to data members and,
// where there are any, op names to methods. The strings are the contract with content: a member
// can be renamed freely in C++, but changing its string cuts off content that still uses the old
// one. A new member stays out of content's reach until it gets an entry here.
void registerVehicleTypes(TypeRegistry& r) {
    // An axle is a plain record, not a component, so it goes through registerRecord instead of the
    // registry passed in. It comes first because the controller's axles field below is made of
    // these. The autopilot reads the same values: a steered axle at forward 3.5 and an unsteered
    // one at -2.5 give it a wheelbase of 6.
    registerRecord<VehicleAxle>("VehicleAxle")
        .field("forward", &VehicleAxle::forward)
        .field("halfTrack", &VehicleAxle::halfTrack)
        .field("height", &VehicleAxle::height)
        .field("steer", &VehicleAxle::steer)
        .field("drive", &VehicleAxle::drive)
        .field("handbrake", &VehicleAxle::handbrake);

    using V = VehicleController;
    // Speeds are in km/h and steering angles in degrees, as the autopilot's conversions show: a
    // maxSpeed of 60 caps its cruise at 54 km/h, or 15 m/s. It takes the steering limit as
    // maxSteerAngle at a standstill, narrowing evenly to minSteerAngle at maxSpeed, so 35 and 10
    // give 22.5 at half speed. The SetIndicator op is bound to setIndicatorIndex, so the two names
    // differ.
    r.add<V>("VehicleController")
        .field("axles", &V::axles)
        .field("wheelRadius", &V::wheelRadius)
        .field("suspensionRestLength", &V::suspensionRestLength)
        .field("suspensionStiffness", &V::suspensionStiffness)
        .field("suspensionDamping", &V::suspensionDamping)
        .field("suspensionRelaxation", &V::suspensionRelaxation)
        .field("maxSuspensionTravel", &V::maxSuspensionTravel)
        .field("tyreGrip", &V::tyreGrip)
        .field("rollInfluence", &V::rollInfluence)
        .field("mass", &V::mass)
        .field("centerOfMass", &V::centerOfMass)
        .field("wheelObjects", &V::wheelObjects)
        .field("enginePower", &V::enginePower)
        .field("maxEngineTorque", &V::maxEngineTorque)
        .field("gearRatios", &V::gearRatios)
        .field("finalDrive", &V::finalDrive)
        .field("reverseRatio", &V::reverseRatio)
        .field("idleRpm", &V::idleRpm)
        .field("maxRpm", &V::maxRpm)
        .field("upshiftRpm", &V::upshiftRpm)
        .field("downshiftRpm", &V::downshiftRpm)
        .field("maxSpeed", &V::maxSpeed)
        .field("maxReverseSpeed", &V::maxReverseSpeed)
        .field("brakeForce", &V::brakeForce)
        .field("handbrakeForce", &V::handbrakeForce)
        .field("dragCoefficient", &V::dragCoefficient)
        .field("rollingResistance", &V::rollingResistance)
        .field("maxSteerAngle", &V::maxSteerAngle)
        .field("minSteerAngle", &V::minSteerAngle)
        .field("steerSpeed", &V::steerSpeed)
        .field("engineRunning", &V::engineRunning)
        .field("fuelCapacity", &V::fuelCapacity)
        .field("fuel", &V::fuel)
        .field("fuelConsumption", &V::fuelConsumption)
        .field("useFuelConsumption", &V::useFuelConsumption)
        .field("playerControlled", &V::playerControlled)
        .field("startKey", &V::startKey)
        .field("leftIndicatorLamps", &V::leftIndicatorLamps)
        .field("rightIndicatorLamps", &V::rightIndicatorLamps)
        .field("brakeLamps", &V::brakeLamps)
        .field("indicatorBlinkInterval", &V::indicatorBlinkInterval)
        .op("StartEngine", &V::startEngine)
        .op("StopEngine", &V::stopEngine)
        .op("SetFuelConsumption", &V::setFuelConsumption)
        .op("SetIndicator", &V::setIndicatorIndex);

    r.add<EngineSound>("EngineSound")
        .field("idlePitch", &EngineSound::idlePitch)
        .field("maxPitch", &EngineSound::maxPitch)
        .field("idleVolume", &EngineSound::idleVolume)
        .field("fullVolume", &EngineSound::fullVolume)
        .field("response", &EngineSound::response)
        .field("indicatorOn", &EngineSound::indicatorOn)
        .field("indicatorOff", &EngineSound::indicatorOff)
        .field("brakeRelease", &EngineSound::brakeRelease)
        .field("stoppedBelow", &EngineSound::stoppedBelow);

    r.add<DrivingCameraRig>("DrivingCameraRig")
        .field("target", &DrivingCameraRig::target)
        .field("thirdPersonDistance", &DrivingCameraRig::thirdPersonDistance)
        .field("thirdPersonHeight", &DrivingCameraRig::thirdPersonHeight)
        .field("positionSmoothing", &DrivingCameraRig::positionSmoothing)
        .field("rotationSmoothing", &DrivingCameraRig::rotationSmoothing)
        .field("lookHeight", &DrivingCameraRig::lookHeight)
        .field("lookAhead", &DrivingCameraRig::lookAhead);

    // Only ops here, no fields: content can call these controls but has no values to set on them.
    // StartEngine also exists on VehicleController; the two don't clash, since each op belongs to
    // its own type.
    r.add<VehicleControls>("VehicleControls")
        .op("StartEngine", &VehicleControls::startEngine)
        .op("SetThrottle", &VehicleControls::setThrottle)
        .op("SetBrake", &VehicleControls::setBrake)
        .op("SetSteer", &VehicleControls::setSteer)
        .op("SetHandbrake", &VehicleControls::setHandbrake)
        .op("SelectScheme", &VehicleControls::selectScheme);

    // Traffic types come along with the vehicle ones, so a caller that also registers them itself
    // would add them twice.
    registerTrafficTypes(r);
}

}  // namespace cl
