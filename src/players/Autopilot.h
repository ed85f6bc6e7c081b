#pragma once
// Plays a level the way a careful player would: presses the start-engine button, follows the
// level's AutopilotRoute with pure-pursuit steering at a speed that curves and stops allow, lets
// the stops hold the bus while the passengers walk, and watches for the outcome. On a parking
// level it creeps into the bay and stops with its centre on the bay's, without ever braking at a
// standstill (that selects reverse): the handbrake does the last of the stopping. A bay to back
// into is reached by driving the way in, standing, and reversing along the route's last leg. It drives only
// through VehicleController::drive and presses buttons only through UiSystem::press.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Object.h"
#include "players/TownTraffic.h"
#include "state/ModeSelected.h"

namespace cl {

class Engine;
class VehicleController;

class Autopilot {
public:
    enum class Phase { WaitingForLevel, StartingEngine, Driving, Ended, Failed };

    explicit Autopilot(Engine& engine);

    // Called once before every frame.
    void update();

    Phase phase() const { return phase_; }
    // Why the autopilot gave up (Failed), in one line.
    const std::string& problem() const { return problem_; }
    int stopsReached() const { return stopsReached_; }
    int stopCount() const { return static_cast<int>(stops_.size()); }
    // The level's countdown: its limit when the engine was started, and what was left when it ended.
    float timeLimit() const { return timeLimit_; }
    float secondsLeft() const { return secondsLeft_; }
    // In town: the traffic cars and walkers the bus's hull has overlapped.
    int carsTouched() const { return town_.carsTouched(); }
    int walkersTouched() const { return town_.walkersTouched(); }

    // One line per stop reached, and lines about what went wrong.
    std::function<void(const std::string&)> onProgress;

private:
    struct Stop {
        SceneObject object;
        bool reached = false;
        float along = 0.0f;  // distance along the route to the trigger
    };
    bool setUp();
    void pressStart();
    void closeHelp();
    void drive();
    void watchStops();
    void reportParking();
    void finishCity();
    void measureRoute();
    float parkingGap(float along) const;
    void startReversing();
    void reverse(float along, float speed, glm::vec2 right, glm::vec2 rear);
    float pursuitSteer(glm::vec2 to, glm::vec2 right, float speed) const;
    void watchStuck(float speed, float want, float along, const char* where);
    float projectOnRoute(glm::vec3 p, int& index) const;
    glm::vec3 pointAt(float along) const;
    float targetSpeed(float along, float speed) const;
    void fail(const std::string& why);
    void say(const std::string& line);

    Engine& engine_;
    Phase phase_ = Phase::WaitingForLevel;
    std::string problem_;
    SceneObject bus_;
    Ref<VehicleController> vehicle_;
    std::vector<glm::vec3> route_;
    std::vector<float> along_;      // cumulative length at each waypoint
    std::vector<float> curvature_;  // 1/m at each waypoint
    float cruise_ = 12.0f, stopSpeed_ = 3.0f;  // m/s
    float wheelbase_ = 6.0f, rearAxle_ = -2.5f, frontOverhang_ = 6.0f;
    // A parking level ends in its bay: the bus's centre stops at bayAlong_ on the route.
    bool parking_ = false;
    float bayAlong_ = 0.0f;
    SceneObject bay_;
    bool reportedAligned_ = false;
    // A bay to back into: the reversing leg, still to come while the bus drives the way in.
    std::vector<glm::vec3> reverseLeg_;
    bool reversing_ = false;
    int index_ = 0;
    std::vector<Stop> stops_;
    int stopsReached_ = 0;
    double startTries_ = 0.0, stillFor_ = 0.0;
    double introWatched_ = 0.0;
    static constexpr double kIntroWatchSeconds = 3.0;
    double helpRead_ = 0.0;  // how long the driving help has been up
    static constexpr double kHelpReadSeconds = 4.0;
    bool heldBefore_ = false;
    float timeLimit_ = 0.0f, secondsLeft_ = 0.0f;
    // In town: the traffic and walkers, the cinematic points taken at stop speed, the hull.
    TownTraffic town_;
    struct Point {
        SceneObject object;
        float along = 0.0f;
    };
    std::vector<Point> points_;
    glm::vec3 hullCenter_{0.0f}, hullSize_{2.5f, 3.0f, 12.0f};
    bool cityEndPressed_ = false;
};

struct AutoplayOptions {
    ModeSelected mode = ModeSelected::OffroadWorld;
    int level = 0;
    int bus = -1;                        // -1: the saved choice
    std::filesystem::path dataDir;       // must exist
    std::filesystem::path contentDir;
    bool offline = false;
    bool recordReplays = false;          // into dataDir/replays
    double maxSimSeconds = 900.0;        // a level's time limit ends it well before this
    std::function<void(const std::string&)> progress;
};

struct AutoplayResult {
    std::string outcome;  // "LevelComplete", "LevelFailed", "TimeUp", or "" when it never ended
    int earning = 0;      // "Earning" as the level (and the results screen, if any) left it
    int timeLeft = 0;     // "Time" as the level left it
    int paid = 0;         // the rise of "TotalEarning" over the run
    int balance = 0;      // "TotalEarning" at the end
    int unlocked = 0;     // the mode's unlocked count at the end
    double simSeconds = 0.0, wallSeconds = 0.0;
    long frames = 0;
    int stopsReached = 0;
    float timeLimit = 0.0f, secondsLeft = 0.0f;  // the level's countdown at its start and its end
    int carsTouched = 0, walkersTouched = 0;     // traffic cars and walkers the bus touched
    std::string problem;  // why the autopilot gave up, if it did
    bool saved = true;        // every value reached the disk at the end
    std::string saveProblem;  // why not, when it did not
    uint64_t saves = 0;       // saves the store wrote during the run
    bool completed() const { return outcome == "LevelComplete"; }
};

// Loads the mode's gameplay scene on a headless engine and plays the level to its outcome, then
// lets the results scene (when the content has one) take it in.
AutoplayResult runAutoplay(const AutoplayOptions& options);

// "result: outcome=… mode=… level=… paid=… balance=… unlocked=… sim_seconds=… frames=… wall_seconds=…"
std::string resultLine(const AutoplayOptions& options, const AutoplayResult& result);

}  // namespace cl
