#pragma once
// The two analytics clients. The first receives named events; the embedded default appends each
// one, with its time, to events.jsonl in the data folder (one JSON object per line). The second
// is only initialised at start-up. Both are interfaces, so that a real network's client can take
// their place.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cl {

class Engine;

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    // May throw; the game's wrapper catches and logs.
    virtual void logEvent(std::string_view name) = 0;
};

class SecondAnalyticsClient {
public:
    virtual ~SecondAnalyticsClient() = default;
    virtual void initialize() = 0;
    virtual bool initialized() const = 0;
};

struct AnalyticsSettings {
    std::filesystem::path dataDir;           // events.jsonl goes here; empty: events are only counted
    std::string eventsFile = "events.jsonl";
    std::string secondClientKey;             // the second client's account key, if it ever needs one
};

// Wall-clock seconds since 1970 (UTC); a seam for tests.
using WallClock = std::function<double()>;
double systemWallClock();

class FileAnalyticsClient : public AnalyticsClient {
public:
    // gameTime: unscaled seconds of the engine, written next to the wall-clock time.
    FileAnalyticsClient(AnalyticsSettings settings, std::function<double()> gameTime = {},
                        WallClock clock = systemWallClock);
    // Appends {"event":NAME,"time":UNIX_SECONDS,"gameTime":SECONDS}; throws when it cannot.
    void logEvent(std::string_view name) override;
    std::filesystem::path file() const;
    int eventsLogged() const { return logged_; }

private:
    AnalyticsSettings settings_;
    std::function<double()> gameTime_;
    WallClock clock_;
    int logged_ = 0;
};

// Only remembers that it was initialised (and how often it was asked).
class LocalSecondAnalyticsClient : public SecondAnalyticsClient {
public:
    explicit LocalSecondAnalyticsClient(AnalyticsSettings settings = {}) : settings_(std::move(settings)) {}
    void initialize() override;
    bool initialized() const override { return initCalls_ > 0; }
    int initializeCalls() const { return initCalls_; }

private:
    AnalyticsSettings settings_;
    int initCalls_ = 0;
};

// Both clients of an engine; they survive scene loads.
class AnalyticsSystem {
public:
    AnalyticsSystem(std::shared_ptr<AnalyticsClient> events, std::shared_ptr<SecondAnalyticsClient> second)
        : events_(std::move(events)), second_(std::move(second)) {}
    AnalyticsClient& events() const { return *events_; }
    SecondAnalyticsClient& second() const { return *second_; }
    std::shared_ptr<AnalyticsClient> eventsShared() const { return events_; }
    // Another client takes the events from now on (a recorder wrapping the first, say).
    void setEvents(std::shared_ptr<AnalyticsClient> events) { events_ = std::move(events); }
    // Where the embedded client writes (events.jsonl in the data folder); empty when nowhere.
    const std::filesystem::path& eventsFile() const { return eventsFile_; }
    void setEventsFile(std::filesystem::path file) { eventsFile_ = std::move(file); }

private:
    std::filesystem::path eventsFile_;
    std::shared_ptr<AnalyticsClient> events_;
    std::shared_ptr<SecondAnalyticsClient> second_;
};

// The embedded defaults with these settings; either client may be replaced.
AnalyticsSystem& installAnalytics(Engine& engine, AnalyticsSettings settings,
                                  std::shared_ptr<AnalyticsClient> events = nullptr,
                                  std::shared_ptr<SecondAnalyticsClient> second = nullptr);

}  // namespace cl
