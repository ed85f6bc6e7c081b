#pragma once
// Scripted play for designers and QA: a plain-text script, one command a line, run against a
// headless game at a fixed 1/60 s per frame.
//
//   # comment (a line whose first non-blank character is '#')
//   level MODE INDEX            load SCENE                  wait SECONDS
//   frames N                    press PATH                  key down|up KEY
//   drive THROTTLE STEER BRAKE  slide PATH VALUE            type PATH TEXT
//   teleport PATH X Y Z         consent allow|refuse        restart
//   clock set DATE-TIME         clock advance DURATION      ad close
//   replay FILE
//   expect shown|hidden PATH    expect enabled|disabled PATH
//   expect text PATH TEXT       expect key KEY VALUE
//   expect scene NAME           expect log TEXT             expect event NAME
//   expect ads interstitial|rewarded COUNT                  expect ads banner SLOT COUNT
//   expect recorded COUNT       expect shared TEXT
//   expect volume effects|music VALUE                       expect quality LEVEL
//   expect controls touch|wheel
//
// `restart` quits the game as a player would (the saved state is written) and launches it again
// on the same data folder, with nothing loaded: the script loads the first scene itself. The
// checks of the log and the events see what happened since the last launch.
//
// `level` does what the mode and level screens do: the mode (offroad, parking, city) in memory,
// the level index in the saved state; a `load` of the gameplay scene then plays it. `consent`
// answers the first-start question about event recording, as the consent dialog's buttons do.
// `clock` moves the device's wall clock, as though the game came back to the front at that time;
// `ad close` is the player's tap on the full-screen ad's close button.
// TEXT and VALUE are the rest of the line, spaces included. A whole script is parsed before
// anything runs, so a bad line never leaves the game half played.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Input.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

class AnalyticsClient;
class Engine;
struct GameSetupOptions;

enum class ScriptOp {
    Level, Load, Wait, Frames, Press, KeyDown, KeyUp, Drive, Slide, Type, Teleport, Consent, Restart, ClockSet,
    ClockAdvance, AdClose, Replay,
    ExpectShown, ExpectHidden, ExpectEnabled, ExpectDisabled, ExpectText, ExpectKey, ExpectScene, ExpectLog, ExpectEvent,
    ExpectAdsInterstitial, ExpectAdsRewarded, ExpectAdsBanner, ExpectRecorded, ExpectShared,
    ExpectVolume, ExpectQuality, ExpectControls, ExpectSound,
};

struct ScriptStep {
    int line = 0;          // 1-based line in the file
    ScriptOp op = ScriptOp::Frames;
    std::string source;    // the line as written, for messages
    std::string path;      // object path, scene, key or event name
    std::string text;      // the rest of the line for texts and values
    double number = 0.0;   // seconds, a slider's value, a volume
    long count = 0;        // frames, an ad count, a banner slot's count, a level index, a quality level
    int slot = 0;          // banner slot; the mode of `level`; the mixer group (0 effects, 1 music);
                           // the control scheme (0 touch, 1 wheel); 1 allow, 2 refuse for `consent`
    Key key = Key::Unknown;
    VehicleInput drive;
    glm::vec3 position{0.0f};

    bool isCheck() const { return op >= ScriptOp::ExpectShown; }
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::string file;  // as named in messages
    std::vector<ScriptStep> steps;
    std::vector<ScriptError> errors;  // every bad line; a script with any is not run
    int checks() const;
};

// Parses a script's text. Never throws: bad lines are listed in errors, with their line numbers.
Script parseScript(std::string_view text, std::string file = "script");

// Numbers as scripts write them: finite decimals (a leading "+" allowed), whole numbers;
// nullopt for anything else.
std::optional<double> parseScriptNumber(const std::string& text);
std::optional<long> parseScriptWhole(const std::string& text);

struct ScriptResult {
    bool passed = false;
    int line = 0;          // the failed line (0 when passed)
    std::string message;   // "FILE:LINE: what was expected, what was found"
    int linesRun = 0;      // commands run (checks included)
    int checksPassed = 0;
    // Where the script goes on after a `restart` it stopped at: on a new game, from this step.
    std::optional<std::size_t> resumeAt;
};

// Runs scripts on an engine that has the game installed (installGame). It watches the log and
// the analytics events from its construction on, so "expect log" and "expect event" see only
// what happened since. Its recorder stands in for the engine's analytics client while it lives,
// so one runner per engine at a time. "expect log" sees the lines the log level lets through.
class ScriptRunner {
public:
    explicit ScriptRunner(Engine& engine);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the steps from FIRST on in order and stops at the first failure, or after a `restart`
    // (passed so far, with resumeAt set: the rest is for a new game). A script with parse errors
    // fails at its first bad line without running anything.
    ScriptResult run(const Script& script, std::size_t first = 0);

    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    // Fails a load that has not finished after this long.
    static constexpr double kLoadTimeoutSeconds = 30.0;

    struct Watch;  // what the game logged and sent; shared with the log sink

private:
    std::optional<std::string> runStep(const ScriptStep& step);  // a failure's message, if any
    std::optional<std::string> check(const ScriptStep& step);
    std::optional<std::string> replay(const std::string& file);
    void frames(long n);

    Engine& engine_;
    std::shared_ptr<Watch> watch_;
    int sink_ = 0;
    bool driving_ = false;
    VehicleInput held_;
    std::filesystem::path scriptDir_;  // where a replay's FILE is looked for
    std::shared_ptr<AnalyticsClient> ownEvents_;  // given back when the runner goes
};

// The `script` command: reads FILE, parses it (errors: one line each on err, exit 2), runs it on
// a fresh headless game with these options (a failed check: one line on err, exit 1) and prints
// "script: N lines, M checks passed" on out (exit 0).
int runScriptFile(const std::filesystem::path& file, const GameSetupOptions& options, std::ostream& out,
                  std::ostream& err);

}  // namespace cl
