#pragma once
// The game's named analytics events. Class-level operations: each logs one event by name
// through the analytics client of the running game and writes a line to the device log. Call
// sites check hasNetwork() first. A failing client is logged and otherwise ignored.

#include <memory>
#include <string>
#include <string_view>

namespace cl {

class AnalyticsClient;
class Engine;

class AnalyticsEvents {
public:
    AnalyticsEvents() = delete;

    // The events go to this engine's analytics client from now on (until it is gone).
    static void Attach(Engine& engine);
    static void Attach(std::shared_ptr<AnalyticsClient> client);

    static void MainMenu();
    static void LevelSelect(const std::string& Level);
    static void LevelStart(const std::string& Level);
    static void LevelPause(const std::string& Level);
    static void LevelResume(const std::string& Level);
    static void LevelRestart(const std::string& Level);
    static void LevelHome(const std::string& Level);
    static void LevelNext(const std::string& Level);
    static void LevelComplete(const std::string& Level);
    static void LevelFail(const std::string& Level);
    static void SelectVehicle(const std::string& VehicleIndex);

    // The name sent for prefix + argument: every ".." in the argument becomes "_".
    static std::string EventName(std::string_view prefix, std::string_view argument);

private:
    static void Send(const std::string& name);
    static std::weak_ptr<AnalyticsClient> client_;
};

}  // namespace cl
