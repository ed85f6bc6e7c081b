/*
 * Backs the two analytics clients and installs them in the engine. An event goes through logEvent,
 * which stamps it with wall-clock and game time and appends it to the events file as one JSON
 * line. installAnalytics fills in whichever client the caller left out and hands both to the
 * engine's services.
 */
#include "platform/analytics/Analytics.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

double systemWallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

FileAnalyticsClient::FileAnalyticsClient(AnalyticsSettings settings, std::function<double()> gameTime,
                                         WallClock clock)
    : settings_(std::move(settings)), gameTime_(std::move(gameTime)), clock_(std::move(clock)) {}

std::filesystem::path FileAnalyticsClient::file() const {
    return settings_.dataDir.empty() ? std::filesystem::path() : settings_.dataDir / settings_.eventsFile;
}

void FileAnalyticsClient::logEvent(std::string_view name) {
    // Counted before the folder check and the write, so eventsLogged also includes events that
    // were kept nowhere or failed to write.
    ++logged_;
    if (settings_.dataDir.empty()) return;
    nlohmann::json j;
    j["event"] = std::string(name);
    j["time"] = clock_ ? clock_() : systemWallClock();
    if (gameTime_) j["gameTime"] = gameTime_();
    // One write per event, appended: events are rare and each line stands on its own.
    std::ofstream out(file(), std::ios::app | std::ios::binary);
    if (!out) throw std::runtime_error("cannot open " + file().string());
    // The replace handler substitutes bytes that are not valid UTF-8; the default one would throw
    // on such a name.
    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + file().string());
}

void LocalSecondAnalyticsClient::initialize() {
    if (initCalls_++ == 0) log::info("second analytics client initialised");
}

AnalyticsSystem& installAnalytics(Engine& engine, AnalyticsSettings settings,
                                  std::shared_ptr<AnalyticsClient> events,
                                  std::shared_ptr<SecondAnalyticsClient> second) {
    // The time source holds the engine by reference, so this client must not log once the engine
    // is gone.
    if (!events)
        events = std::make_shared<FileAnalyticsClient>(settings, [&engine] { return engine.time().unscaledTime; });
    if (!second) second = std::make_shared<LocalSecondAnalyticsClient>(settings);
    auto system = std::make_shared<AnalyticsSystem>(std::move(events), std::move(second));
    if (!settings.dataDir.empty()) system->setEventsFile(settings.dataDir / settings.eventsFile);
    return engine.services().set(std::move(system));
}

}  // namespace cl
