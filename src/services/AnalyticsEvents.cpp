#include "services/AnalyticsEvents.h"

#include <exception>

#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

std::weak_ptr<AnalyticsClient> AnalyticsEvents::client_;

void AnalyticsEvents::Attach(Engine& engine) {
    AnalyticsSystem* a = engine.services().find<AnalyticsSystem>();
    if (!a) {
        log::warn("AnalyticsEvents: the engine has no analytics client");
        client_.reset();
        return;
    }
    client_ = a->eventsShared();
}

void AnalyticsEvents::Attach(std::shared_ptr<AnalyticsClient> client) { client_ = client; }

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

void AnalyticsEvents::Send(const std::string& name) {
    std::shared_ptr<AnalyticsClient> c = client_.lock();
    if (!c) {
        log::warn(str("AnalyticsEvents: no analytics client for ", name));
        return;
    }
    try {
        c->logEvent(name);
        log::line(str("Analytics event : ", name));
    } catch (const std::exception& e) {
        log::error(str("AnalyticsEvents: ", name, " failed: ", e.what()));
    } catch (...) {
        log::error(str("AnalyticsEvents: ", name, " failed"));
    }
}

void AnalyticsEvents::MainMenu() { Send("main_menu"); }
void AnalyticsEvents::LevelSelect(const std::string& Level) { Send(EventName("level_select_", Level)); }
void AnalyticsEvents::LevelStart(const std::string& Level) { Send(EventName("level_start_", Level)); }
void AnalyticsEvents::LevelPause(const std::string& Level) { Send(EventName("level_pause_", Level)); }
void AnalyticsEvents::LevelResume(const std::string& Level) { Send(EventName("level_resume_", Level)); }
void AnalyticsEvents::LevelRestart(const std::string& Level) { Send(EventName("level_restart_", Level)); }
void AnalyticsEvents::LevelHome(const std::string& Level) { Send(EventName("level_home_", Level)); }
void AnalyticsEvents::LevelNext(const std::string& Level) { Send(EventName("level_next_", Level)); }
void AnalyticsEvents::LevelComplete(const std::string& Level) { Send(EventName("level_complete_", Level)); }
// One "l" in "leve": the name the analytics dashboards already know.
void AnalyticsEvents::LevelFail(const std::string& Level) { Send(EventName("leve_fail_", Level)); }
void AnalyticsEvents::SelectVehicle(const std::string& VehicleIndex) {
    Send(EventName("select_vehicle_", VehicleIndex));
}

}  // namespace cl
