// The game's analytics events: exact names, the network guard, forwarders, the second client.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/analytics/Analytics.h"
#include "platform/content/Event.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/InstallSaveStore.h"
#include "platform/save/SaveStore.h"
#include "services/AnalyticsCall.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsInitializer.h"
#include "services/EventConsent.h"
#include "services/GameServices.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// The other settings keep their defaults; the directory is where events.jsonl appears, the file
// that Game::events reads back.
AnalyticsSettings settingsIn(const std::filesystem::path& dir) {
    AnalyticsSettings s;
    s.dataDir = dir;
    return s;
}

// The order of the members matters: the directory and the engine come first because the
// initialisers after them install the device, analytics and saves using both.
struct Game {
    test::TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    Device& device = installDevice(engine);
    AnalyticsSystem& analytics = installAnalytics(engine, settingsIn(dir.path()));
    SaveStore& store = installSaveStore(engine, dir.path());
    // A player who allowed event recording when first asked, unless told otherwise.
    explicit Game(bool online = true, EventConsent consent = EventConsent::Allowed) {
        registerServiceTypes(typeRegistry(engine));
        // For NotAsked the key is left out altogether, so the game sees a save without an answer
        // and not a stored number.
        if (consent != EventConsent::NotAsked) store.WriteInt(kEventConsentKey, static_cast<int>(consent));
        device.overrideReachability(online ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable);
    }
    std::vector<std::string> events() const {
        // Without the file there have been no events, which is an expected result for the offline
        // and consent tests and not an error.
        if (!std::filesystem::exists(dir / "events.jsonl")) return {};
        std::istringstream in(test::readFile(dir / "events.jsonl"));
        std::vector<std::string> out;
        // One JSON object per line, in the order sent. A line that does not parse throws and so
        // fails the test.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["event"]);
        return out;
    }
};

TEST(AnalyticsEvents, EachOperationLogsItsExactEventName) {
    struct Case {
        std::function<void(Engine&)> call;
        const char* event;
    };
    // The last cases trace the replacement. In "a...b" the first two dots become "_" and the third
    // stays, giving "a_.b"; "...." holds two pairs, so two underscores follow the one that ends
    // the prefix.
    const Case cases[] = {
        {[](Engine& e) { AnalyticsEvents::MainMenu(e); }, "main_menu"},
        {[](Engine& e) { AnalyticsEvents::LevelSelect(e, "0"); }, "level_select_0"},
        {[](Engine& e) { AnalyticsEvents::LevelStart(e, "1"); }, "level_start_1"},
        {[](Engine& e) { AnalyticsEvents::LevelPause(e, "2"); }, "level_pause_2"},
        {[](Engine& e) { AnalyticsEvents::LevelResume(e, "3"); }, "level_resume_3"},
        {[](Engine& e) { AnalyticsEvents::LevelRestart(e, "4"); }, "level_restart_4"},
        {[](Engine& e) { AnalyticsEvents::LevelHome(e, "5"); }, "level_home_5"},
        {[](Engine& e) { AnalyticsEvents::LevelNext(e, "6"); }, "level_next_6"},
        {[](Engine& e) { AnalyticsEvents::LevelComplete(e, "0"); }, "level_complete_0"},
        {[](Engine& e) { AnalyticsEvents::LevelFail(e, "0"); }, "leve_fail_0"},
        {[](Engine& e) { AnalyticsEvents::SelectVehicle(e, "7"); }, "select_vehicle_7"},
        // Every ".." in the argument becomes "_", left to right.
        {[](Engine& e) { AnalyticsEvents::LevelSelect(e, "1..2"); }, "level_select_1_2"},
        {[](Engine& e) { AnalyticsEvents::LevelStart(e, "a...b"); }, "level_start_a_.b"},
        {[](Engine& e) { AnalyticsEvents::LevelFail(e, "...."); }, "leve_fail___"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // A new game for each case, so its file can hold only the one event expected.
        Game g;
        log::clearRecent();
        c.call(g.engine);
        EXPECT_EQ(g.events(), std::vector<std::string>{c.event});
        EXPECT_TRUE(log::contains(c.event)) << "the device log gets a line too";
    }
}

class ThrowingClient : public AnalyticsClient {
public:
    // The text of the exception matters: it must turn up in the log behind the event's name.
    void logEvent(std::string_view) override { throw std::runtime_error("socket closed"); }
};

TEST(AnalyticsEvents, AFailingOrMissingClientIsLoggedAndIgnored) {
    Engine bare;  // no analytics installed
    log::clearRecent();
    EXPECT_NO_THROW(AnalyticsEvents::MainMenu(bare));
    EXPECT_TRUE(log::contains("no analytics client for main_menu"));

    // The calls that report events come from play, so a client that throws must cost only a log
    // line and not interrupt the caller.
    Game failing;
    failing.analytics.setEvents(std::make_shared<ThrowingClient>());
    log::clearRecent();
    EXPECT_NO_THROW(AnalyticsEvents::LevelComplete(failing.engine, "0"));
    EXPECT_TRUE(log::contains("level_complete_0 failed: socket closed"));
}

// Two games side by side (as tests run them) each send their events to their own client.
TEST(AnalyticsEvents, EachGameSendsToItsOwnClient) {
    Game a, b;
    AnalyticsEvents::LevelStart(a.engine, "1");
    AnalyticsEvents::LevelStart(b.engine, "2");
    EXPECT_EQ(a.events(), std::vector<std::string>{"level_start_1"});
    EXPECT_EQ(b.events(), std::vector<std::string>{"level_start_2"});
}

TEST(AnalyticsCall, ForwardsLevelZeroOnlyWithNetwork) {
    struct Op {
        // A pointer to member lets one loop call each operation on the same component. None takes
        // a level, which is why the names all end in 0.
        void (AnalyticsCall::*op)();
        const char* event;
    };
    const Op ops[] = {
        {&AnalyticsCall::LevelPause, "level_pause_0"},     {&AnalyticsCall::LevelResume, "level_resume_0"},
        {&AnalyticsCall::LevelRestart, "level_restart_0"}, {&AnalyticsCall::LevelHome, "level_home_0"},
        {&AnalyticsCall::LevelComplete, "level_complete_0"}, {&AnalyticsCall::LevelFail, "leve_fail_0"},
        {&AnalyticsCall::LevelStart, "level_start_0"},     {&AnalyticsCall::LevelSelect, "level_select_0"},
        {&AnalyticsCall::LevelNext, "level_next_0"},       {&AnalyticsCall::SelectVehicle, "select_vehicle_0"},
    };
    for (bool online : {true, false}) {
        Game g(online);
        auto* call = g.engine.createObject("PauseButton").addComponent<AnalyticsCall>();
        std::vector<std::string> want;
        // The events pile up in one game, so the comparison also proves their order. Offline, the
        // expected list stays empty.
        for (const Op& o : ops) {
            (call->*o.op)();
            if (online) want.push_back(o.event);
        }
        EXPECT_EQ(g.events(), want) << (online ? "online" : "offline");
    }
}

TEST(AnalyticsCall, ItsOperationsCanBeBoundByName) {
    Game g;
    auto* call = g.engine.createObject("Button").addComponent<AnalyticsCall>();
    Event click;
    // Bound by the text "Class.Method" and not by a function pointer, so a renamed class or method
    // shows up here when the event is invoked.
    click.add(call, "AnalyticsCall.LevelHome");
    click.invoke();
    EXPECT_EQ(g.events(), std::vector<std::string>{"level_home_0"});
}

TEST(AnalyticsInitializer, InitialisesTheSecondClientWhenItsSceneStartsAndOnEachAnswer) {
    Game g;
    auto* init = g.engine.createObject("Analytics").addComponent<AnalyticsInitializer>();
    EXPECT_FALSE(g.analytics.second().initialized());
    // Adding the component does not start the second client; the first frame does.
    g.driver.step();
    EXPECT_TRUE(g.analytics.second().initialized());
    init->OnTrackingDenied();
    init->OnTrackingAuthorized();
    init->OnTrackingRestricted();
    init->OnTrackingNotDetermined();
    // One call from the start of the scene and one for each of the four answers make five, so a
    // denial initialises the client just as an authorisation does. The cast throws if another kind
    // of client is installed.
    EXPECT_EQ(dynamic_cast<LocalSecondAnalyticsClient&>(g.analytics.second()).initializeCalls(), 5);
    EXPECT_TRUE(g.events().empty()) << "the game sends the second client no events";
}

// Until the player allows it nothing is recorded or logged, the second client stays unstarted, and
// allowing later starts it at once; a refusal can be taken back on the privacy page.
TEST(EventConsent, NothingIsRecordedUntilThePlayerAllowsIt) {
    for (EventConsent answer : {EventConsent::NotAsked, EventConsent::Refused}) {
        // Online, so the missing events can only be due to consent and not to the network guard.
        Game g(true, answer);
        g.engine.createObject("Analytics").addComponent<AnalyticsInitializer>();
        // The initialiser gets its start here and must hold back, as the check on the second
        // client below shows.
        g.driver.step();
        log::clearRecent();
        AnalyticsEvents::MainMenu(g.engine);
        // Both ways of sending are tried, the direct call and the component that forwards to it.
        g.engine.createObject("Pause").addComponent<AnalyticsCall>()->LevelPause();
        EXPECT_TRUE(g.events().empty());
        EXPECT_FALSE(log::contains("Analytics event"));
        EXPECT_FALSE(g.analytics.second().initialized());

        setEventConsent(g.engine, EventConsent::Allowed);
        EXPECT_EQ(g.store.ReadInt(kEventConsentKey), 1);
        // No frame has run since the answer, so the change of consent itself starts the client.
        EXPECT_TRUE(g.analytics.second().initialized());
        AnalyticsEvents::MainMenu(g.engine);
        EXPECT_EQ(g.events(), std::vector<std::string>{"main_menu"});

        setEventConsent(g.engine, EventConsent::Refused);
        AnalyticsEvents::LevelStart(g.engine, "0");
        // Refusing stops new events but leaves recorded ones: main_menu is still in the file and
        // level_start_0 is not added.
        EXPECT_EQ(g.events(), std::vector<std::string>{"main_menu"});
    }
}

TEST(EventConsent, AnUnknownSavedAnswerCountsAsNotAskedAndIsLogged) {
    // NotAsked keeps the constructor from writing the key, so the 7 below is the only answer ever
    // saved.
    Game g(true, EventConsent::NotAsked);
    g.store.WriteInt(kEventConsentKey, 7);
    log::clearRecent();
    EXPECT_EQ(eventConsent(g.engine), EventConsent::NotAsked);
    EXPECT_TRUE(log::contains("consent 7 is not 0, 1 or 2"));
    // The unknown number must also block recording, not just read as NotAsked.
    AnalyticsEvents::MainMenu(g.engine);
    EXPECT_TRUE(g.events().empty());
}

}  // namespace
}  // namespace cl
