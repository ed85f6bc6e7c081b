#pragma once
// The level play types that content can place: their designer-set fields and bindable operations.

namespace cl {

class TypeRegistry;

void registerLevelTypes(TypeRegistry& registry);
// The intros, the radio, the typed captions and the moving scenery (called by registerLevelTypes).
void registerPresentationTypes(TypeRegistry& registry);

}  // namespace cl
