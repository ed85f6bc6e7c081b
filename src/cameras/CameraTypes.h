#pragma once
// The component types of the camera rigs: SmoothOrbitCam1, CameraController, VehicleAnchor.

namespace cl {

class TypeRegistry;

void registerCameraTypes(TypeRegistry& registry);

}  // namespace cl
