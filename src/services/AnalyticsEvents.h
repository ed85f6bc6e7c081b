#pragma once
// The game's named analytics events. Class-level operations: each logs one event by name
// through the analytics client of the given game's engine and writes a line to the device log.
// Call sites check hasNetwork() first. A failing or missing client is logged and otherwise ignored.
// Nothing is sent until the player has allowed event recording (see EventConsent.h).

#include <string>
#include <string_view>

namespace cl {

class Engine;

class AnalyticsEvents {
public:
    AnalyticsEvents() = delete;

    static void MainMenu(Engine& engine);
    static void LevelSelect(Engine& engine, const std::string& Level);
    static void LevelStart(Engine& engine, const std::string& Level);
    static void LevelPause(Engine& engine, const std::string& Level);
    static void LevelResume(Engine& engine, const std::string& Level);
    static void LevelRestart(Engine& engine, const std::string& Level);
    static void LevelHome(Engine& engine, const std::string& Level);
    static void LevelNext(Engine& engine, const std::string& Level);
    static void LevelComplete(Engine& engine, const std::string& Level);
    static void LevelFail(Engine& engine, const std::string& Level);
    static void SelectVehicle(Engine& engine, const std::string& VehicleIndex);

    // The name sent for prefix + argument: every ".." in the argument becomes "_".
    static std::string EventName(std::string_view prefix, std::string_view argument);

private:
    static void Send(Engine& engine, const std::string& name);
};

}  // namespace cl
