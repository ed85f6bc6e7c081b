/*
 * Builds event names from a fixed prefix and an argument and hands them to the engine's analytics
 * client. The named operations all end in Send, which looks for a client first, then for the
 * player's consent, and stops client exceptions from reaching the game.
 */
#include "services/AnalyticsEvents.h"

#include <exception>

#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "services/EventConsent.h"

namespace cl {

// Scans from left to right and steps over both dots at a match, so pairs do not overlap: "1..2"
// becomes "1_2", "..." becomes "_." and a single dot stays. The prefix is copied unchanged.
std::string AnalyticsEvents::EventName(std::string_view prefix, std::string_view argument) {
    std::string out(prefix);
    for (std::size_t i = 0; i < argument.size();) {
        if (argument.compare(i, 2, "..") == 0) {
            out += '_';
            i += 2;
        } else {
            out += argument[i++];
        }
    }
    return out;
}

void AnalyticsEvents::Send(Engine& engine, const std::string& name) {
    AnalyticsSystem* a = engine.services().find<AnalyticsSystem>();
    // The shared pointer keeps the client alive until this call returns, even if the system lets
    // go of it meanwhile.
    std::shared_ptr<AnalyticsClient> c = a ? a->eventsShared() : nullptr;
    if (!c) {
        log::warn(str("AnalyticsEvents: no analytics client for ", name));
        return;
    }
    // Not allowed (yet): as if there were no network, so nothing is recorded and nothing logged.
    if (!eventsAllowed(engine)) return;
    // Analytics must not interrupt play, so whatever the client throws ends here as an error in
    // the log. The success line comes after logEvent and is therefore written only when that call
    // did not throw.
    try {
        c->logEvent(name);
        log::line(str("Analytics event : ", name));
    } catch (const std::exception& e) {
        log::error(str("AnalyticsEvents: ", name, " failed: ", e.what()));
    } catch (...) {
        log::error(str("AnalyticsEvents: ", name, " failed"));
    }
}

void AnalyticsEvents::MainMenu(Engine& engine) { Send(engine, "main_menu"); }
void AnalyticsEvents::LevelSelect(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_select_", Level));
}
void AnalyticsEvents::LevelStart(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_start_", Level));
}
void AnalyticsEvents::LevelPause(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_pause_", Level));
}
void AnalyticsEvents::LevelResume(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_resume_", Level));
}
void AnalyticsEvents::LevelRestart(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_restart_", Level));
}
void AnalyticsEvents::LevelHome(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_home_", Level));
}
void AnalyticsEvents::LevelNext(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_next_", Level));
}
void AnalyticsEvents::LevelComplete(Engine& engine, const std::string& Level) {
    Send(engine, EventName("level_complete_", Level));
}
// One "l" in "leve": the name the analytics dashboards already know.
void AnalyticsEvents::LevelFail(Engine& engine, const std::string& Level) {
    Send(engine, EventName("leve_fail_", Level));
}
void AnalyticsEvents::SelectVehicle(Engine& engine, const std::string& VehicleIndex) {
    Send(engine, EventName("select_vehicle_", VehicleIndex));
}

}  // namespace cl
