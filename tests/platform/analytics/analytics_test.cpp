// The embedded analytics clients: the event file and the second client.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// Checks the client that writes events to a file and the second client installed beside it. Events
// go through a real file in a temporary folder and are read back line by line as JSON, so the
// format on disk is tested too. The clocks are passed in as functions, which lets a test set the
// times it expects.
AnalyticsSettings settingsIn(const std::filesystem::path& dir) {
    AnalyticsSettings s;
    s.dataDir = dir;
    return s;
}

TEST(FileAnalytics, AppendsOneJsonObjectPerEventWithItsTimes) {
    test::TempDir dir;
    Engine e;
    HeadlessDriver d(e);
    double wall = 1766448000.25;
    AnalyticsSettings s;
    s.dataDir = dir.path();
    // Both clocks capture by reference, so the later change to the wall time reaches the second
    // event.
    FileAnalyticsClient client(s, [&] { return e.time().unscaledTime; }, [&] { return wall; });
    client.logEvent("main_menu");
    d.runFor(1.0);
    wall += 1.0;
    // Without escaping, the line break would split this event over two lines and the quotes would
    // make the JSON invalid, so parsing would throw.
    client.logEvent("odd \"name\"\n");

    std::istringstream in(test::readFile(dir / "events.jsonl"));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "main_menu");
    EXPECT_DOUBLE_EQ(lines[0]["time"].get<double>(), 1766448000.25);
    EXPECT_DOUBLE_EQ(lines[0]["gameTime"].get<double>(), 0.0);
    EXPECT_EQ(lines[1]["event"], "odd \"name\"\n");
    EXPECT_NEAR(lines[1]["gameTime"].get<double>(), 1.0, 1e-6);
}

TEST(FileAnalytics, AFileThatCannotBeWrittenIsAnError) {
    test::TempDir dir;
    AnalyticsSettings s;
    // The folder is never created. Construction must still succeed, since only the logging call is
    // expected to throw.
    s.dataDir = dir.path() / "missing-folder";
    FileAnalyticsClient client(s);
    EXPECT_THROW(client.logEvent("main_menu"), std::runtime_error);
}

TEST(Analytics, InstallGivesBothClientsAndTheSecondOnlyInitialises) {
    test::TempDir dir;
    Engine e;
    AnalyticsSystem& a = installAnalytics(e, settingsIn(dir.path()));
    EXPECT_FALSE(a.second().initialized());
    a.second().initialize();
    a.second().initialize();
    EXPECT_TRUE(a.second().initialized());
    // Both calls are counted, although the second changes nothing in the initialised state.
    EXPECT_EQ(dynamic_cast<LocalSecondAnalyticsClient&>(a.second()).initializeCalls(), 2);
    EXPECT_EQ(test::readFile(dir / "events.jsonl"), "") << "initialising sends no events";
}

}  // namespace
}  // namespace cl
