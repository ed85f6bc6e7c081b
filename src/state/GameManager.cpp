#include "state/GameManager.h"

namespace cl {

GameManager* GameManager::instance = nullptr;

GameManager& GameManager::Instance() {
    // Deliberately never freed: the game state lives as long as the process.
    if (!instance) instance = new GameManager();
    return *instance;
}

const std::string& GameManager::levelIndexKey(ModeSelected mode) const {
    switch (mode) {
        case ModeSelected::OffroadWorld: return LevelIndexOffroad;
        case ModeSelected::Parking: return LevelIndexParking;
        case ModeSelected::CityMode: break;
    }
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
