/*
 * Looks up the one game state among the engine's services, creating it when absent, and picks the
 * saved-key text for a mode.
 */
#include "state/GameManager.h"

#include <memory>

#include "platform/core/Engine.h"

namespace cl {

GameManager& GameManager::Instance(Engine& engine) {
    if (GameManager* gm = engine.services().find<GameManager>()) return *gm;
    // std::make_shared cannot reach the private constructor, so this member calls new itself.
    return engine.services().set(std::shared_ptr<GameManager>(new GameManager()));
}

const std::string& GameManager::levelIndexKey(ModeSelected mode) const {
    switch (mode) {
        case ModeSelected::OffroadWorld: return LevelIndexOffroad;
        case ModeSelected::Parking: return LevelIndexParking;
        case ModeSelected::CityMode: break;
    }
    // City mode breaks out to here, as would a value outside the enum.
    return LevelIndexCity;
}

const std::string& GameManager::levelUnlockedKey(ModeSelected mode) const {
    switch (mode) {
        case ModeSelected::OffroadWorld: return LevelUnlockedOffroad;
        case ModeSelected::Parking: return LevelUnlockedParking;
        case ModeSelected::CityMode: break;
    }
    return LevelUnlockedCity;
}

}  // namespace cl
