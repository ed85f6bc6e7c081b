#pragma once
// The in-memory game state: one per running game, made on first use and kept by the engine as a
// service, so it outlives every scene load (the chosen mode survives them) and goes with the engine.

#include <string>

#include "state/ModeSelected.h"

namespace cl {

class Engine;

class GameManager {
public:
    // The game's instance, kept in the engine's services; the first call creates it.
    static GameManager& Instance(Engine& engine);

    // No operation sets or reads it.
    bool Initialized = false;
    // Chosen on the mode selection screen; never saved, so every launch starts in city mode.
    ModeSelected SelectedMode_ = ModeSelected::CityMode;

    // Texts of the saved keys that depend on the mode or the profile.
    const std::string LevelIndexOffroad = "LevelIndex";
    const std::string LevelIndexParking = "ParkingLevelIndex";
    const std::string LevelIndexCity = "CityModeLevelIndex";
    const std::string LevelUnlockedOffroad = "LevelUnlocked";
    const std::string LevelUnlockedParking = "ParkingLevelUnlocked";
    const std::string LevelUnlockedCity = "CityModeLevelUnlocked";
    const std::string AvatarSelected_ = "AvataarSelected_";
    const std::string FlagSelected_ = "FlagSelected_";
    const std::string GenderSelected_ = "GenderrSelected_";
    const std::string playerPrefKey = "UserInput";
    const std::string AvatarSet_ = "AvatarSet_";

    // Level index and unlocked-count keys of the given mode.
    const std::string& levelIndexKey(ModeSelected mode) const;
    const std::string& levelUnlockedKey(ModeSelected mode) const;

    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

private:
    GameManager() = default;
};

}  // namespace cl
