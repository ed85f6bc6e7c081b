#pragma once
// Start-up wiring of the game's side of analytics and advertising.

namespace cl {

class Engine;
class TypeRegistry;

// The component types of this folder: AnalyticsCall, AnalyticsInitializer, FpsScript, ProfileReader.
void registerServiceTypes(TypeRegistry& registry);

// After the engine's ad and analytics clients are installed: the game's AdService and the
// AnalyticsEvents target.
void installGameServices(Engine& engine);

}  // namespace cl
