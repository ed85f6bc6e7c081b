#pragma once
// The front end's component types, known to content by name.

namespace cl {

class TypeRegistry;

void registerFrontendTypes(TypeRegistry& registry);

}  // namespace cl
