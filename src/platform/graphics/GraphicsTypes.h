#pragma once
#include "platform/content/TypeRegistry.h"

namespace cl {
// Cameras, meshes, lights, fog, sky and terrain, with their designer-set fields.
void registerGraphicsTypes(TypeRegistry& registry);
}  // namespace cl
