// Scripted play, in-process: the parser's errors and every command and check against the small
// script fixture (tests/fixtures/script).
#include <gtest/gtest.h>

#include <optional>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceClock.h"
#include "platform/physics/RigidBody.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/VehicleController.h"
#include "setup/GameSetup.h"
#include "players/ScriptRunner.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

// The definition names the scripts folder, and the fixture is reached through its parent:
// /t/scripts gives /t/fixtures/script. It must carry no trailing slash, since the parent of
// /t/scripts/ is /t/scripts itself.
std::filesystem::path fixtureDir() {
    return std::filesystem::path(COACHLINE_TEST_SCRIPTS_DIR).parent_path() / "fixtures" / "script";
}

// A headless game on the fixture content with a runner watching it.
struct ScriptGame {
    // Declared first so that it is destroyed last: the runner and the engine go before the
    // directory the game was given for its data.
    TempDir dir;
    Engine engine;
    // Empty until the constructor has installed the game. Log and event checks look back to the
    // moment the runner is built, so building it last keeps what the installation logged out of
    // their view.
    std::optional<ScriptRunner> runner;

    ScriptGame() {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = fixtureDir()});
        // Possible only after installGame, which registers the device service. AnalyticsCall
        // forwards nothing without a network, so the state is fixed here instead of left to the
        // machine that runs the tests.
        engine.service<Device>().overrideReachability(NetworkReachability::ViaLocalArea);
        runner.emplace(engine);
    }
    // The name t.txt is what the expected messages below begin with, as in "t.txt:2:". Repeated
    // calls share one engine and one runner, so a later script works on the scene and widgets an
    // earlier one left.
    ScriptResult run(std::string_view text) { return runner->run(parseScript(text, "t.txt")); }
    SceneObject find(std::string_view path) const { return engine.find(path); }
};

// A scene whose files cannot be read.
struct UnreadableScene : SceneSource {
    // Fails by returning null, with the reason in error; that text comes back at the end of the
    // script's message, "cannot load scene 'Broken': unreadable".
    std::unique_ptr<PreparedScene> prepare(const std::function<void(float)>&, std::string& error) override {
        error = "unreadable";
        return nullptr;
    }
    void build(Engine&, PreparedScene&) override {}
};

// A macro and not a function, so that a failure is reported at the line of the test that used it,
// together with the runner's own message.
#define EXPECT_PASSES(result) EXPECT_TRUE((result).passed) << (result).message

// --- the parser -------------------------------------------------------------------------------

TEST(ScriptParser, BadLinesAreNamedByLineNumberAndNothingElseIsParsed) {
    struct Case {
        const char* line;
        const char* message;  // part of the error
    } cases[] = {
        {"lod ScriptTest", "unknown command 'lod'"},
        {"level moon 1", "unknown mode 'moon' (offroad, parking or city)"},
        {"level offroad -1", "level index -1 is outside"},
        {"level offroad", "too few arguments: level offroad|parking|city INDEX"},
        {"load", "too few arguments: load SCENE"},
        {"load A B", "too many arguments: load SCENE"},
        {"wait soon", "bad number for seconds: 'soon'"},
        {"wait -1", "seconds -1 is outside"},
        {"wait 1e9", "seconds 1e9 is outside"},
        {"wait nan", "bad number for seconds"},
        {"frames 1.5", "a whole number"},
        {"frames -3", "frames -3 is outside"},
        {"press", "too few arguments: press PATH"},
        {"key sideways A", "'sideways' is neither down nor up"},
        {"key down Foo", "unknown key 'Foo'"},
        {"key down", "too few arguments"},
        {"drive 1 0", "too few arguments: drive THROTTLE STEER BRAKE"},
        {"drive 2 0 0", "throttle 2 is outside 0..1"},
        {"drive 1 -1.5 0", "steer -1.5 is outside -1..1"},
        {"drive 1 0 0x1", "bad number for brake"},
        {"slide /Canvas/Volume", "too few arguments: slide PATH VALUE"},
        {"slide /Canvas/Volume loud", "bad number for value"},
        {"type", "too few arguments: type PATH TEXT"},
        {"teleport /Bus 1 2", "too few arguments: teleport PATH X Y Z"},
        {"teleport /Bus 1 2 inf", "bad number for z"},
        {"expect", "too few arguments: expect"},
        {"expect visible /Canvas", "unknown check 'expect visible'"},
        {"expect shown", "too few arguments: expect shown|hidden PATH"},
        {"expect shown /A /B", "too many arguments"},
        {"expect scene", "too few arguments: expect scene NAME"},
        {"expect log", "too few arguments: expect log TEXT"},
        {"expect event a b", "too many arguments: expect event NAME"},
        {"expect ads popup 1", "unknown ad kind 'popup'"},
        {"expect ads interstitial", "too few arguments"},
        {"expect ads rewarded x", "bad number for count"},
        {"expect ads banner 4 1", "banner slot 4 is outside 0..3"},
        {"expect ads banner 1", "too few arguments"},
        {"restart now", "too many arguments: restart"},
        {"expect volume radio 1", "unknown sound group 'radio' (effects or music)"},
        {"expect volume music 1.5", "volume 1.5 is outside 0..1"},
        {"expect quality 4", "quality level 4 is outside 0..3"},
        {"expect controls joystick", "unknown control scheme 'joystick' (touch or wheel)"},
        {"clock", "too few arguments: clock set DATE-TIME, or clock advance DURATION"},
        {"clock stop now", "'stop' is neither set nor advance"},
        {"clock set tomorrow", "bad date and time 'tomorrow'"},
        {"clock set 2026-02-30T09:00:00", "bad date and time"},
        {"clock advance 3w", "bad duration '3w'"},
        {"clock advance 20000d", "more than ten years"},
        {"ad open", "'open' is not close"},
        {"expect enabled", "too few arguments: expect enabled|disabled PATH"},
    };
    for (const Case& c : cases) {
        // Comments and blank lines count as lines: the error names the line in the file.
        Script s = parseScript(std::string("# a comment\n\n  load ScriptTest\n") + c.line + "\nframes 1\n", "bad.txt");
        // Exactly one error also proves that the valid lines around the bad one, load before it
        // and frames after it, are accepted. The assertion has to stop the test here, because
        // errors[0] is read next.
        ASSERT_EQ(s.errors.size(), 1u) << c.line;
        EXPECT_EQ(s.errors[0].line, 4) << c.line;
        // The table holds fragments, so the rest of a message may be reworded without touching the
        // cases.
        EXPECT_NE(s.errors[0].message.find(c.message), std::string::npos) << c.line << " -> " << s.errors[0].message;
    }
}

TEST(ScriptParser, EveryBadLineIsListedAndTextsKeepTheirSpaces) {
    // The second line ends in a carriage return and a newline and must still be valid: if the
    // return stayed attached to the 1, wait would have a bad number and there would be three
    // errors.
    Script bad = parseScript("bogus\nwait 1\r\nfrobnicate 2\n", "x.txt");
    ASSERT_EQ(bad.errors.size(), 2u);
    EXPECT_EQ(bad.errors[0].line, 1);
    EXPECT_EQ(bad.errors[1].line, 3);

    // The text opens with a UTF-8 byte order mark, which has to be skipped or the first word would
    // not be recognised as expect. The lines also mix both kinds of line ending.
    Script s = parseScript(
        "\xEF\xBB\xBF"
        "expect text /Canvas/Title   Level  1  \r\n"
        "type /Canvas/Name\n"
        "press \"/Canvas/Bus 2\"\n"
        "\t# indented comment\n"
        "expect key Name Sam the driver\n"
        "drive 0.5 -1 +0\n"
        "key down Num1\n",
        "ok.txt");
    // The message reads errors[0] only when the assertion fails, which is just when the list has
    // an entry.
    ASSERT_TRUE(s.errors.empty()) << s.errors[0].message;
    // Seven lines make six steps, because the indented comment yields none.
    ASSERT_EQ(s.steps.size(), 6u);
    EXPECT_EQ(s.steps[0].text, "Level  1");  // inside spaces kept, the ends trimmed
    EXPECT_EQ(s.steps[1].text, "");          // typing nothing clears a field
    // The quotes hold a path with a space together as one argument and are not part of the stored
    // path.
    EXPECT_EQ(s.steps[2].path, "/Canvas/Bus 2");
    EXPECT_EQ(s.steps[3].line, 5);
    // Only the key's name is split off; the rest of the line is the expected value, so it needs no
    // quotes.
    EXPECT_EQ(s.steps[3].text, "Sam the driver");
    EXPECT_FLOAT_EQ(s.steps[4].drive.steer, -1.0f);
    EXPECT_EQ(s.steps[5].key, Key::Num1);
    // Of the six steps, expect text and expect key are checks; type, press, drive and key are
    // commands.
    EXPECT_EQ(s.checks(), 2);
}

TEST(ScriptRunner, AScriptWithABadLineRunsNothing) {
    ScriptGame g;
    ScriptResult r = g.run("load ScriptTest\nfrobnicate\n");
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.linesRun, 0);
    // Still no scene: a half-run script would have left ScriptTest active.
    EXPECT_EQ(g.engine.scenes().activeScene(), "");
}

// --- commands and checks ----------------------------------------------------------------------

TEST(ScriptRunner, WidgetsArePressedSlidTypedAndChecked) {
    ScriptGame g;
    // Consent comes first because events are recorded only once the player has allowed it; without
    // that line the checks for level_pause_0 further down could not pass.
    ScriptResult r = g.run(R"(consent allow
load ScriptTest
expect scene ScriptTest
expect text /Canvas/Title Level 1
expect shown /Canvas/Go
expect hidden /Canvas/Secret
press /Canvas/Go
expect text /Canvas/Status Go pressed
expect event level_pause_0
expect log Analytics event : level_pause_0
slide /Canvas/Volume 7.25
expect text /Canvas/Status Volume changed
type /Canvas/Name Sam the driver
expect text /Canvas/Echo Sam the driver
)");
    EXPECT_PASSES(r);
    // Nine checks and five commands: consent, load, press, slide and type.
    EXPECT_EQ(r.linesRun, 14);
    EXPECT_EQ(r.checksPassed, 9);
    // Read from the components themselves, so the result does not rest only on the labels that the
    // script's own checks compared.
    EXPECT_FLOAT_EQ(g.find("/Canvas/Volume").getComponent<Slider>()->value, 7.25f);
    EXPECT_EQ(g.find("/Canvas/Name").getComponent<InputField>()->text, "Sam the driver");

    // Out of range, a slider stops at its end, as under a finger.
    EXPECT_PASSES(g.run("slide /Canvas/Volume 99\n"));
    // The fixture's slider ends at 10, so 99 becomes 10 and the command passes instead of
    // reporting a bad value.
    EXPECT_FLOAT_EQ(g.find("/Canvas/Volume").getComponent<Slider>()->value, 10.0f);
}

TEST(ScriptRunner, APressGoesThroughTheHitTestAndAFailedOneStopsTheScript) {
    struct Case {
        // An empty string means no preparation, and the script loads its own scene.
        const char* setup;  // done in C++ on the loaded scene before the script
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"", "load ScriptTest\npress /Canvas/Blocked\n", 2, "t.txt:2: press /Canvas/Blocked: covered by /Canvas/Cover"},
        {"hide-go", "frames 1\npress /Canvas/Go\n", 2, "press /Canvas/Go: hidden"},
        {"", "load ScriptTest\npress /Canvas/Nope\n", 2, "no such object"},
        {"", "load ScriptTest\npress /Canvas/Title\n", 2, "not a button or toggle"},
        {"", "load ScriptTest\ntype /Canvas/Go hello\n", 2, "not an input field"},
        {"", "load ScriptTest\nslide /Canvas/Go 1\n", 2, "/Canvas/Go is not a slider"},
        {"cover-volume", "slide /Canvas/Volume 1\n", 1, "/Canvas/Volume is covered by /Canvas/Cover"},
        {"", "load ScriptTest\nteleport /Nowhere 0 0 0\n", 2, "no object at /Nowhere"},
        {"", "load NoSuchScene\n", 1, "no scene named 'NoSuchScene'"},
        {"broken-scene", "load Broken\nexpect scene Broken\n", 1, "the scene could not be loaded: cannot load scene 'Broken': unreadable"},
    };
    // Each case gets a new game, so a hidden button, a moved cover or an added scene cannot reach
    // the next one.
    for (const Case& c : cases) {
        ScriptGame g;
        std::string setup = c.setup;
        if (!setup.empty()) {
            // The changes below need the objects of a loaded scene. The scripts for hide-go and
            // cover-volume do not load it again, as they rely on the altered objects.
            ASSERT_TRUE(g.run("load ScriptTest\n").passed);
            if (setup == "hide-go") g.find("/Canvas/Go").hide();
            // The name has to be registered, or the load would end in "no scene named" like the
            // case above it and never reach the source that fails to prepare.
            if (setup == "broken-scene") g.engine.scenes().registerScene("Broken", std::make_shared<UnreadableScene>());
            // The cover moved over the slider's track.
            if (setup == "cover-volume")
                g.find("/Canvas/Cover").getComponent<RectTransform>()->anchoredPosition = {-100, 100};
        }
        ScriptResult r = g.run(c.script);
        EXPECT_FALSE(r.passed) << c.script;
        EXPECT_EQ(r.line, c.line) << c.script;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.script << " -> " << r.message;
    }
}

TEST(ScriptRunner, DriveIsHeldAgainstTheOnScreenControlsKeysDriveTooAndTeleportMovesTheBody) {
    ScriptGame g;
    // One drive command covers the whole four seconds: its values stay in force until another
    // drive replaces them.
    ScriptResult r = g.run("load ScriptTest\nwait 1\ndrive 1 0 0\nwait 4\n");
    EXPECT_PASSES(r);
    // The pointer is used to the end of the test, which holds because none of the later scripts
    // loads a scene and so replaces the bus.
    auto* bus = g.find("/Bus").getComponent<VehicleController>();
    ASSERT_NE(bus, nullptr);
    // The untouched controls write zero every frame; the script's throttle still moves the bus.
    EXPECT_GT(bus->speedKmh(), 5.0f);
    float z = g.find("/Bus").position().z;
    EXPECT_GT(z, 2.0f);

    float cruising = bus->speedKmh();
    EXPECT_PASSES(g.run("drive 0 0 1\nwait 1\n"));
    // Compared with the speed measured just before braking, so tuning the bus's top speed does not
    // break the check.
    EXPECT_LT(bus->speedKmh(), cruising * 0.5f);

    // Released, the keyboard drives the player's bus.
    EXPECT_PASSES(g.run("drive 0 0 0\nkey down W\nwait 3\n"));
    EXPECT_GT(bus->speedKmh(), 3.0f);
    // W is let go before the teleport, so that the bus is not driven away from the place it is
    // put.
    EXPECT_PASSES(g.run("key up W\n"));

    // The body follows its object: after physics steps it is where it was put, not back where
    // it was (it keeps its speed, so only a few frames).
    EXPECT_PASSES(g.run("teleport /Bus 60 0.2 -40\nframes 3\n"));
    glm::vec3 p = g.find("/Bus").position();
    // The tolerance covers the rolling. Sixty frames are one second, as the clock test shows, so
    // three are 0.05 s; at 36 km/h, which is 10 m/s, that is about half a metre.
    EXPECT_NEAR(p.x, 60.0f, 1.0f);
    EXPECT_NEAR(p.z, -40.0f, 1.0f);
    EXPECT_NEAR(p.y, 0.2f, 0.5f);
}

TEST(ScriptRunner, SavedKeysAreComparedAsTheirStoredType) {
    ScriptGame g;
    SaveStore& store = g.engine.service<SaveStore>();
    store.WriteInt("Coins", 450);
    // A float cannot hold 0.7 exactly and stores about 0.699999988. The text 0.70000001 rounds to
    // that same float and passes, while 0.71 becomes 0.709999979 and fails. Messages show nine
    // digits, enough to tell any two floats apart.
    store.WriteFloat("Volume", 0.7f);
    store.WriteString("Name", "Sam the driver");
    // The stored type decides how the expected text is read: 450.5 cannot match a whole number,
    // loud cannot match a float, and a string must match in full, so Sam alone fails.
    struct Case {
        const char* line;
        const char* failure;  // nullptr: passes
    } cases[] = {
        {"expect key Coins 450", nullptr},
        {"expect key Coins 451", "expected 451, found 450"},
        {"expect key Coins 450.5", "found the whole number 450"},
        {"expect key Volume 0.7", nullptr},
        {"expect key Volume 0.70000001", nullptr},
        {"expect key Volume 0.71", "expected 0.709999979, found 0.699999988"},
        {"expect key Volume loud", "found the number 0.699999988"},
        {"expect key Name Sam the driver", nullptr},
        {"expect key Name Sam", "expected 'Sam', found 'Sam the driver'"},
        {"expect key Missing 1", "found no saved value"},
    };
    for (const Case& c : cases) {
        ScriptResult r = g.run(std::string(c.line) + "\n");
        if (!c.failure) {
            EXPECT_PASSES(r);
        } else {
            EXPECT_FALSE(r.passed) << c.line;
            EXPECT_NE(r.message.find(c.failure), std::string::npos) << c.line << " -> " << r.message;
        }
    }
}

// The mode is the game's own: a script sets it in its game, and another game keeps its own.
TEST(ScriptRunner, LevelPicksTheModeAndTheSavedLevelOfItsOwnGame) {
    ScriptGame g;
    // Starting from another mode makes the change to the city visible as the command's work.
    GameManager::Instance(g.engine).SelectedMode_ = ModeSelected::Parking;
    // Levels count from zero, so this is the second city level, and the saved number is the same 1
    // as in the script.
    EXPECT_PASSES(g.run("level city 1\nexpect key CityModeLevelIndex 1\n"));
    EXPECT_EQ(GameManager::Instance(g.engine).SelectedMode_, ModeSelected::CityMode);
    // Set to something other than the mode a new game starts in. If the mode were shared, the new
    // game below would show OffroadWorld, or creating it would change this one.
    GameManager::Instance(g.engine).SelectedMode_ = ModeSelected::OffroadWorld;
    ScriptGame other;
    EXPECT_EQ(GameManager::Instance(other.engine).SelectedMode_, ModeSelected::CityMode);
    EXPECT_EQ(GameManager::Instance(g.engine).SelectedMode_, ModeSelected::OffroadWorld);
}

// The fixture's gameplay scene has two city levels and no scene for the other modes.
TEST(ScriptRunner, LevelIsCheckedAgainstTheContentsLevelLists) {
    // Both refusals happen while running, not while parsing: the lines are well formed, and only
    // the content tells which levels exist. Two city levels allow 0 and 1, so 2 is the first index
    // refused.
    struct Case {
        const char* script;
        const char* failure;
    } cases[] = {
        {"level city 2\n", "t.txt:1: level city 2: no level 2: city has levels 0 to 1"},
        {"level offroad 0\n", "t.txt:1: level offroad 0: off-road has no levels: the content has no scene Game_PlayScene"},
    };
    for (const Case& c : cases) {
        ScriptGame g;
        ScriptResult r = g.run(c.script);
        EXPECT_FALSE(r.passed) << c.script;
        // Compared whole: script and line, the command as written, then the reason.
        EXPECT_EQ(r.message, c.failure);
        EXPECT_FALSE(g.engine.service<SaveStore>().Contains("CityModeLevelIndex")) << "nothing saved for a refused level";
    }
}

TEST(ScriptRunner, AdRequestsAreCountedBySlot) {
    ScriptGame g;
    // Requests go straight to the client, whose counts the checks read. Showing slot 1 twice
    // without hiding it counts as two requests.
    AdClient& ads = g.engine.service<AdSystem>().client();
    ads.showInterstitial();
    ads.showBanner(1);
    ads.showBanner(1);
    ads.showBanner(2);
    EXPECT_PASSES(g.run("expect ads interstitial 1\nexpect ads rewarded 0\nexpect ads banner 1 2\n"
                        "expect ads banner 2 1\nexpect ads banner 0 0\n"));
    // A count has to match exactly; two requests do not satisfy a check for one.
    ScriptResult r = g.run("expect ads banner 1 1\n");
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.message.find("expected 1 banner requests, found 2"), std::string::npos) << r.message;
}

TEST(ScriptRunner, TheClockIsSetAndAdvancedAsAReturnToTheGameAndAdCloseNeedsAnAdUp) {
    ScriptGame g;
    DeviceClock& clock = deviceClock(g.engine);
    // Taken as a baseline, so the test does not depend on how many returns a new game starts with.
    auto resumes = clock.resumes();
    EXPECT_PASSES(g.run("clock set 2026-03-01T09:00:00+01:00\n"));
    // 09:00 at one hour ahead of UTC is 08:00 UTC, and that is the moment compared here.
    EXPECT_DOUBLE_EQ(clock.unixNow(), 1772352000.0);
    EXPECT_EQ(clock.now().offsetMinutes, 60);
    // No zone written: the clock's own; then a day and a half later, as a return to the game.
    EXPECT_PASSES(g.run("clock set 2026-03-02T09:00:00\nclock advance 1d12h\nframes 60\n"));
    // The second set is the same local time one day later, the advance adds a day and a half,
    // which makes 2.5 days, and the 60 frames add the last second.
    EXPECT_NEAR(clock.unixNow(), 1772352000.0 + 86400.0 * 2.5 + 1.0, 1e-6);
    // Two sets and one advance make three returns; the frames that pass add none.
    EXPECT_EQ(clock.resumes(), resumes + 3);

    ScriptResult r = g.run("ad close\n");
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.message.find("no full-screen ad is showing"), std::string::npos) << r.message;
    g.engine.service<AdSystem>().client().showAppOpen();  // embedded: shown at once
    EXPECT_PASSES(g.run("ad close\n"));
    EXPECT_EQ(g.engine.service<AdSystem>().house()->overlay(), AdOverlay::None);
}

TEST(ScriptRunner, LogAndEventChecksSeeOnlyWhatHappenedSinceTheScriptStarted) {
    // Built by hand instead of with ScriptGame, which creates its runner at once: here a line must
    // be logged after the installation but before the runner exists.
    TempDir dir;
    Engine engine;
    log::setEcho(false);
    installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = fixtureDir()});
    log::line("before the script");
    ScriptRunner runner(engine);
    // Logged before run is called, yet it counts, because the start is the runner's construction.
    // The log puts "warning: " in front of the text.
    log::warn("during the script");
    EXPECT_PASSES(runner.run(parseScript("expect log warning: during the script\n")));
    // A second script on the same runner still cannot see the earlier line.
    ScriptResult r = runner.run(parseScript("expect log before the script\n", "t.txt"));
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.message, "t.txt:1: expect log before the script: no log line since the script started contains "
                         "'before the script'");
    ScriptResult e = runner.run(parseScript("expect event level_pause_0\n", "t.txt"));
    EXPECT_FALSE(e.passed);
    EXPECT_NE(e.message.find("was sent (sent: none)"), std::string::npos) << e.message;
}

TEST(ScriptRunner, AWrongExpectationFailsAtItsLineWithWhatWasExpectedAndFound) {
    ScriptGame g;
    ScriptResult r = g.run(R"(load ScriptTest
# the title reads "Level 1"
press /Canvas/Go
expect text /Canvas/Title Level 2
expect scene Elsewhere
)");
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.line, 4);
    EXPECT_EQ(r.linesRun, 3);
    // The failing check is not counted, and the one after it is not reached.
    EXPECT_EQ(r.checksPassed, 0);
    EXPECT_EQ(r.message, "t.txt:4: expect text /Canvas/Title Level 2: expected text 'Level 2', found 'Level 1'");

    // Each pair deduces to two const char pointers whatever the length of its texts, which the
    // braced list needs for a single element type. The scripts use the scene that the failed
    // script above left loaded.
    for (auto [script, found] : {std::pair{"expect scene ScriptOther\n", "expected scene 'ScriptOther', found 'ScriptTest'"},
                                 std::pair{"expect shown /Canvas/Secret\n", "expected shown, found hidden"},
                                 std::pair{"expect hidden /Canvas/Go\n", "expected hidden, found shown"},
                                 std::pair{"expect shown /Canvas/Nope\n", "no object at /Canvas/Nope"},
                                 std::pair{"expect text /Canvas/Go Go\n", "/Canvas/Go has no Label"}}) {
        ScriptResult f = g.run(script);
        EXPECT_FALSE(f.passed) << script;
        EXPECT_NE(f.message.find(found), std::string::npos) << script << " -> " << f.message;
    }
    // After six failed scripts the same runner still works, and /Canvas/Title now resolves to the
    // object in the newly loaded scene.
    EXPECT_PASSES(g.run("load ScriptOther\nexpect scene ScriptOther\nexpect text /Canvas/Title Other scene\n"));
}

}  // namespace
}  // namespace cl::test
