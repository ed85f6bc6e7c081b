#pragma once
// The level play types that content can place: their designer-set fields and bindable operations.

namespace cl {

class TypeRegistry;

void registerLevelTypes(TypeRegistry& registry);

}  // namespace cl
