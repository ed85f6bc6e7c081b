#include "players/Autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>

#include "level/AutopilotRoute.h"
#include "level/GamePlayScript_.h"
#include "level/LevelManager.h"
#include "level/ParkingBay.h"
#include "level/charcterAssignation.h"
#include "platform/anim/Timeline.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/RigidBody.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"

namespace cl {

namespace {

// A careful driver: gentle in curves, braking early.
constexpr float kLateralAccel = 1.6f;  // m/s² allowed in curves
constexpr float kBrakeDecel = 1.5f;    // m/s² planned when slowing down ahead of something
// Into a parking bay: a slow last approach, and the handbrake's stopping distance allowed for.
constexpr float kParkDecel = 0.35f;    // m/s² planned over the last metres
constexpr float kParkApproach = 2.0f;  // m/s at most over the last 15 m
constexpr float kHandbrakeDecel = 2.5f;  // m/s² the handbrake is counted on for
constexpr float kTrafficDecel = 1.2f;    // m/s² planned when a car is in the way ahead
constexpr float kReverseSpeed = 1.6f;    // m/s at most when backing into a bay

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

// Into a bay: time for the handbrake when it stops the bus within the gap left (moving at v,
// forwards or backwards), or when the bus creeps faster than wanted at the very end.
bool pullUp(float gap, float v, float want) {
    float stopping = v > 0.0f ? v * v / (2.0f * kHandbrakeDecel) : 0.0f;
    return gap <= stopping + 0.1f || (v > want + 0.4f && v < 0.8f);
}

// Triggers that hold the bus while their cinematic plays; re-tagged once they have fired.
bool cinematicPointTag(const std::string& tag) {
    return tag == "WheelChair" || tag == "SurfPoint" || tag == "AccidentPoint" || tag == "ConsWork";
}

// The stop trigger of a stop object, which the bus's arrival switches off.
BoxCollider* stopTrigger(const SceneObject& o) { return o.alive() ? o.getComponent<BoxCollider>() : nullptr; }

}  // namespace

Autopilot::Autopilot(Engine& engine) : engine_(engine) {}

void Autopilot::say(const std::string& line) {
    if (onProgress) onProgress(line);
}

void Autopilot::fail(const std::string& why) {
    phase_ = Phase::Failed;
    problem_ = why;
    if (VehicleController* v = vehicle_.get()) v->release();
    say("autopilot: " + why);
}

void Autopilot::update() {
    GamePlayScript_* gp = GamePlayScript_::instance(engine_).get();
    switch (phase_) {
        case Phase::WaitingForLevel:
            if (gp && gp->levelStarted()) {
                if (setUp()) phase_ = Phase::StartingEngine;
            } else if (engine_.time().unscaledTime > 3.0) {
                fail(gp ? "the level did not start (see the log)" : "no level controller in the scene");
            }
            return;
        case Phase::StartingEngine:
        case Phase::Driving:
            if (!gp || gp->levelEnded()) {
                watchStops();
                phase_ = Phase::Ended;
                if (VehicleController* v = vehicle_.get()) v->release();
                return;
            }
            if (!bus_.alive() || !vehicle_) {
                fail("the bus is gone");
                return;
            }
            watchStops();
            reportParking();
            for (SceneObject o : town_.watchTouches(bus_, hullCenter_, hullSize_))
                say(str("autopilot: the bus touched ", o.name(), " at x ", static_cast<int>(o.position().x), ", z ",
                        static_cast<int>(o.position().z), " (", o.tag(), ")"));
            finishCity();
            closeHelp();
            secondsLeft_ = gp->TotalTime;
            if (phase_ == Phase::StartingEngine) pressStart();
            else drive();
            return;
        case Phase::Ended:
        case Phase::Failed: return;
    }
}

bool Autopilot::setUp() {
    GamePlayScript_* gp = GamePlayScript_::instance(engine_).get();
    bus_ = gp->ActiveVehicle;
    vehicle_ = bus_.alive() ? bus_.getComponent<VehicleController>() : nullptr;
    if (!vehicle_) {
        fail("the level's bus has no VehicleController");
        return false;
    }
    SceneObject root = gp->levelList()[static_cast<std::size_t>(gp->LevelIndex)].PlayerStartPoint.parent();
    AutopilotRoute* route = root.getComponentInChildren<AutopilotRoute>(true);
    if (!route) {
        fail(str("level ", gp->LevelIndex, " (", root.name(), ") has no AutopilotRoute"));
        return false;
    }
    route_ = route->waypoints();
    if (route_.size() < 2) {
        fail(str("the route of ", root.name(), " has fewer than two waypoints"));
        return false;
    }
    // A route that backs into a bay: the way in first, then the reversing leg from where it ends.
    reverseLeg_.clear();
    reversing_ = false;
    if (route->reverseFrom > 0 && static_cast<std::size_t>(route->reverseFrom) + 1 < route_.size()) {
        reverseLeg_.assign(route_.begin() + route->reverseFrom, route_.end());
        route_.resize(static_cast<std::size_t>(route->reverseFrom) + 1);
    }
    cruise_ = std::min(route->cruiseSpeed, vehicle_->maxSpeed * 0.9f) / 3.6f;
    stopSpeed_ = route->stopSpeed / 3.6f;
    measureRoute();

    // The axles: pure pursuit steers about the rear axle (the middle of the unsteered ones).
    float front = 3.5f, rearSum = 0.0f;
    int rearCount = 0;
    for (const VehicleAxle& a : vehicle_->axles) {
        if (a.steer) front = a.forward;
        else {
            rearSum += a.forward;
            ++rearCount;
        }
    }
    rearAxle_ = rearCount ? rearSum / static_cast<float>(rearCount) : -2.5f;
    if (vehicle_->axles.empty()) front = 3.0f, rearAxle_ = -3.0f;
    wheelbase_ = std::max(1.0f, front - rearAxle_);
    frontOverhang_ = 6.0f;
    if (auto* hull = bus_.getComponentInChildren<BoxCollider>(true); hull && !hull->isTrigger) {
        frontOverhang_ = hull->center.z + hull->size.z * 0.5f;
        hullCenter_ = hull->object().localPosition() + hull->center;
        hullSize_ = hull->size;
    }

    // Stops in route order.
    std::vector<SceneObject> all;
    std::function<void(SceneObject)> collect = [&](SceneObject o) {
        if (o.getComponent<charcterAssignation>()) all.push_back(o);
        for (int i = 0; i < o.childCount(); ++i) collect(o.child(i));
    };
    collect(root);
    for (SceneObject s : all) {
        Stop st;
        st.object = s;
        int idx = 0;
        st.along = projectOnRoute(s.position(), idx);
        stops_.push_back(st);
    }
    std::sort(stops_.begin(), stops_.end(), [](const Stop& a, const Stop& b) { return a.along < b.along; });
    std::function<void(SceneObject)> findPoints = [&](SceneObject o) {
        if (cinematicPointTag(o.tag())) {
            int idx = 0;
            points_.push_back({o, projectOnRoute(o.position(), idx)});
        }
        for (int i = 0; i < o.childCount(); ++i) findPoints(o.child(i));
    };
    findPoints(root);
    RouteLine line;
    line.setUp(route_, along_, curvature_, hullSize_.x * 0.5f, frontOverhang_ - rearAxle_);
    town_.setUp(root, std::move(line));
    index_ = 0;
    parking_ = false;
    if (ParkingBay* bay = root.getComponentInChildren<ParkingBay>(true)) {
        int idx = 0;
        parking_ = true;
        bay_ = bay->object();
        bayAlong_ = projectOnRoute(bay->object().position(), idx);
    }
    timeLimit_ = secondsLeft_ = gp->TotalTime;
    say(str("autopilot: ", root.name(), " with ", bus_.name(), ", route ", static_cast<int>(along_.back()), " m, ",
            stops_.size(), " stops"));
    return true;
}

namespace {

// The skip button of a cinematic that is playing and offers one, if one is on screen.
SceneObject findSkipControl(SceneObject o) {
    if (!o.shownInHierarchy()) return {};
    for (Timeline* t : o.getComponents<Timeline>())
        if (t->enabled() && t->playing() && t->skipControl.alive() && t->skipControl.shownInHierarchy())
            return t->skipControl;
    for (SceneObject c : o.children())
        if (SceneObject s = findSkipControl(c); s.alive()) return s;
    return {};
}

SceneObject shownSkipControl(const Engine& engine) {
    for (SceneObject r : engine.roots())
        if (SceneObject s = findSkipControl(r); s.alive()) return s;
    return {};
}

}  // namespace

void Autopilot::measureRoute() {
    along_.assign(route_.size(), 0.0f);
    for (std::size_t i = 1; i < route_.size(); ++i)
        along_[i] = along_[i - 1] + glm::length(flat(route_[i] - route_[i - 1]));
    curvature_.assign(route_.size(), 0.0f);
    for (std::size_t i = 1; i + 1 < route_.size(); ++i) {
        glm::vec2 a = flat(route_[i] - route_[i - 1]), b = flat(route_[i + 1] - route_[i]);
        float la = glm::length(a), lb = glm::length(b);
        if (la < 1e-3f || lb < 1e-3f) continue;
        float turn = std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b));
        curvature_[i] = std::abs(turn) / (0.5f * (la + lb));
    }
}

// How far the bus still has to go on a parking level: its rear axle to the end of the way in
// when a reversing leg follows, else its centre to the bay's (the centre trails the rear axle
// when reversing).
float Autopilot::parkingGap(float s) const {
    if (!reverseLeg_.empty()) return along_.back() - s;
    return bayAlong_ - (reversing_ ? s + rearAxle_ : s - rearAxle_);
}

void Autopilot::startReversing() {
    route_ = std::move(reverseLeg_);
    reverseLeg_.clear();
    measureRoute();
    reversing_ = true;
    index_ = 0;
    int idx = 0;
    bayAlong_ = projectOnRoute(bay_.position(), idx);
    stillFor_ = 0.0;
    say("autopilot: reversing into the bay");
}

// The driving help of a first level: read for a few seconds, then closed with its OK as a player
// would, so it does not stand over the road for the rest of the drive.
void Autopilot::closeHelp() {
    GamePlayScript_* gp = GamePlayScript_::instance(engine_).get();
    if (!gp || !gp->DemoPanel.alive() || !gp->DemoPanel.shownInHierarchy()) {
        helpRead_ = 0.0;
        return;
    }
    helpRead_ += engine_.time().deltaTime;
    if (helpRead_ < kHelpReadSeconds) return;
    if (SceneObject ok = gp->DemoPanel.find("OK"); ok.alive()) engine_.service<UiSystem>().press(ok);
    helpRead_ = 0.0;
}

void Autopilot::pressStart() {
    if (vehicle_->isEngineRunning()) {
        phase_ = Phase::Driving;
        return;
    }
    SceneObject button;
    if (LevelManager* lm = LevelManager::instance(engine_).get(); lm && lm->StartEngineBtn_.alive()) button = lm->StartEngineBtn_;
    else if (GamePlayScript_* gp = GamePlayScript_::instance(engine_).get()) button = gp->EngineStartBtn;
    // An intro hides the start button while it plays: watch its first caption, then skip it as a
    // player would and wait for the screen after it to clear.
    if (button.alive() && !button.shownInHierarchy())
        if (SceneObject skip = shownSkipControl(engine_); skip.alive()) {
            introWatched_ += engine_.time().deltaTime;
            if (introWatched_ >= kIntroWatchSeconds && engine_.service<UiSystem>().press(skip))
                say("autopilot: skipped the intro");
            startTries_ = 0.0;
            return;
        }
    // An opening cinematic hides the button until it ends; only a shown button is tried.
    if (button.alive() && !button.shownInHierarchy()) return;
    startTries_ += engine_.time().deltaTime;
    if (!button.alive()) {
        if (startTries_ > 5.0) fail("the level has no start-engine button");
        return;
    }
    PressResult r = engine_.service<UiSystem>().press(button);
    if (!r && startTries_ > 10.0) fail("could not press the start-engine button: " + r.message);
}

float Autopilot::projectOnRoute(glm::vec3 p, int& index) const {
    glm::vec2 q = flat(p);
    int lo = std::max(0, index - 3), hi = std::min(static_cast<int>(route_.size()) - 2, index + 25);
    if (index == 0) hi = static_cast<int>(route_.size()) - 2;  // the first look searches everywhere
    float best = 1e30f, bestAlong = 0.0f;
    int bestIdx = index;
    for (int i = lo; i <= hi; ++i) {
        glm::vec2 a = flat(route_[static_cast<std::size_t>(i)]), b = flat(route_[static_cast<std::size_t>(i) + 1]);
        glm::vec2 ab = b - a;
        float l2 = glm::dot(ab, ab);
        float t = l2 > 0 ? std::clamp(glm::dot(q - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        float d = glm::length(q - (a + ab * t));
        if (d < best) {
            best = d;
            bestIdx = i;
            bestAlong = along_[static_cast<std::size_t>(i)] + t * std::sqrt(l2);
        }
    }
    index = bestIdx;
    return bestAlong;
}

glm::vec3 Autopilot::pointAt(float s) const {
    if (s <= 0) return route_.front();
    auto first = std::lower_bound(along_.begin() + 1, along_.end(), s);
    for (auto i = static_cast<std::size_t>(first - along_.begin()); i < route_.size(); ++i)
        if (along_[i] >= s) {
            float t = (s - along_[i - 1]) / std::max(1e-4f, along_[i] - along_[i - 1]);
            return route_[i - 1] + (route_[i] - route_[i - 1]) * t;
        }
    // Past the end: carry on straight.
    glm::vec3 dir = route_.back() - route_[route_.size() - 2];
    float l = glm::length(dir);
    return route_.back() + (l > 0 ? dir / l : glm::vec3(0, 0, 1)) * (s - along_.back());
}

float Autopilot::targetSpeed(float s, float speed) const {
    float v = cruise_;
    float horizon = speed * speed / (2.0f * kBrakeDecel) + 25.0f;
    // One waypoint early, so rounding in the search never skips one the loop would take.
    auto first = std::lower_bound(along_.begin(), along_.end(), s - 5.0f);
    std::size_t i0 = first == along_.begin() ? 0 : static_cast<std::size_t>(first - along_.begin()) - 1;
    for (std::size_t i = i0; i < route_.size(); ++i) {
        float d = along_[i] - s;
        if (d < -5.0f) continue;
        if (d > horizon) break;
        if (curvature_[i] > 1e-4f) {
            float vc = std::sqrt(kLateralAccel / curvature_[i]);
            v = std::min(v, std::sqrt(vc * vc + 2.0f * kBrakeDecel * std::max(0.0f, d)));
        }
    }
    // Slow for the next stop, whose trigger takes the bus at walking pace.
    for (const Stop& st : stops_) {
        if (st.reached) continue;
        BoxCollider* t = stopTrigger(st.object);
        if (!t || !t->enabled() || !st.object.shownInHierarchy()) continue;
        float d = st.along - s - frontOverhang_ - 3.0f;
        v = std::min(v, std::sqrt(stopSpeed_ * stopSpeed_ + 2.0f * kBrakeDecel * std::max(0.0f, d)));
        break;
    }
    // A cinematic point takes the bus as gently as a stop.
    for (const Point& p : points_) {
        if (!p.object.alive() || !cinematicPointTag(p.object.tag())) continue;
        float d = p.along - s - frontOverhang_ - 3.0f;
        if (d < -5.0f) continue;
        v = std::min(v, std::sqrt(stopSpeed_ * stopSpeed_ + 2.0f * kBrakeDecel * std::max(0.0f, d)));
        break;
    }
    if (parking_) {
        // s is the rear axle's; the bay wants the bus's centre, which is -rearAxle_ ahead of it.
        float d = parkingGap(s);
        if (d < 15.0f) v = std::min(v, kParkApproach);
        v = std::min(v, std::sqrt(2.0f * kBrakeDecel * std::max(0.0f, d - 12.0f) + kParkApproach * kParkApproach));
        return std::min(v, std::sqrt(2.0f * kParkDecel * std::max(0.0f, d)));
    }
    // The end of the route.
    float d = along_.back() - s;
    v = std::min(v, std::sqrt(2.0f * kBrakeDecel * std::max(0.0f, d)) + 1.0f);
    return v;
}

void Autopilot::drive() {
    VehicleController* vc = vehicle_.get();
    RigidBody* body = bus_.getComponent<RigidBody>();
    bool held = body && body->kinematic();
    VehicleInput in;
    if (held) {
        // A stop or a hold-up has the bus; wait with the pedals off.
        heldBefore_ = true;
        stillFor_ = 0.0;
        vc->drive(in);
        return;
    }
    if (heldBefore_) {
        heldBefore_ = false;
        // The stop may have moved the bus onto its bay: find it on the route again from here.
    }
    glm::vec3 fwd3 = bus_.forward();
    glm::vec2 fwd = glm::normalize(flat(fwd3) + glm::vec2(1e-6f, 0.0f));
    glm::vec2 right{fwd.y, -fwd.x};
    glm::vec2 rear = flat(bus_.position()) + fwd * rearAxle_;
    float speed = vc->speedKmh() / 3.6f;

    float s = projectOnRoute(bus_.position() + fwd3 * rearAxle_, index_);
    if (reversing_) {
        reverse(s, speed, right, rear);
        return;
    }
    float look = std::clamp(5.0f + 0.9f * std::abs(speed), 8.0f, 20.0f);
    glm::vec2 target = flat(pointAt(s + look));
    in.steer = pursuitSteer(target - rear, right, speed);

    float want = targetSpeed(s + rearAxle_ * 0.0f, std::abs(speed));
    if (!town_.empty()) {
        // Cars are placed against the stretch of route just ahead of the bus only: a car on a
        // street the route takes later must not count as one in the way now.
        const float front = s - rearAxle_ + frontOverhang_;
        want = std::min(want, town_.speedLimit(flat(bus_.position()), front, hullSize_.z, std::max(0.0f, speed),
                                                kTrafficDecel));
    }
    float err = want - speed;
    if (speed < -0.3f) {
        in.throttle = 0.6f;  // rolling back: the throttle selects forward again
    } else if (err > 0.0f) {
        in.throttle = std::clamp(0.25f + 0.35f * err, 0.0f, 1.0f);
    } else if (err < -0.6f && speed > 0.8f) {
        in.brake = std::clamp(-0.22f * err, 0.0f, 1.0f);
    }
    if (parking_) {
        // Short of the bay's centre by no more than the handbrake needs: pull it and coast to a stand.
        if (pullUp(parkingGap(s), speed, want)) {
            in.throttle = 0.0f;
            in.brake = 0.0f;
            in.handbrake = true;
        } else if (speed <= want) {
            in.throttle = std::min(in.throttle, 0.35f);
        }
    } else if (want < 0.6f && std::abs(speed) < 0.8f) {
        in.throttle = 0.0f;
        in.brake = 0.0f;
        in.handbrake = true;  // at the end of the route: stand, without selecting reverse
    }
    vc->drive(in);
    if (parking_ && !reverseLeg_.empty() && std::abs(speed) < 0.1f && parkingGap(s) < 2.0f) {
        startReversing();
        return;
    }

    watchStuck(speed, want, s, " m of the route");
}

void Autopilot::watchStuck(float speed, float want, float along, const char* where) {
    if (std::abs(speed) < 0.3f && want > 1.0f) {
        stillFor_ += engine_.time().deltaTime;
        if (stillFor_ > 20.0)
            fail(str("stuck at ", static_cast<int>(along), where, " (x ", static_cast<int>(bus_.position().x), ", z ",
                     static_cast<int>(bus_.position().z), "), wanting ", want * 3.6f, " km/h"));
    } else {
        stillFor_ = 0.0;
    }
}

// Pure pursuit about the rear axle towards a point `to` away from it, as a steering input.
float Autopilot::pursuitSteer(glm::vec2 to, glm::vec2 right, float speed) const {
    VehicleController* vc = vehicle_.get();
    float dist = std::max(1.0f, glm::length(to));
    float sinAlpha = glm::dot(to / dist, right);
    float delta = std::atan(2.0f * wheelbase_ * sinAlpha / dist) * 180.0f / 3.14159265f;
    float k = std::clamp(std::abs(speed) / std::max(1.0f, vc->maxSpeed / 3.6f), 0.0f, 1.0f);
    float limit = vc->maxSteerAngle + (vc->minSteerAngle - vc->maxSteerAngle) * k;
    return std::clamp(delta / std::max(1.0f, limit), -1.0f, 1.0f);
}

// Backing along the reversing leg: pure pursuit about the rear axle still holds (the same steering
// for a point behind), with the brake pedal as the pedal once reverse is selected at a standstill.
void Autopilot::reverse(float s, float speed, glm::vec2 right, glm::vec2 rear) {
    VehicleController* vc = vehicle_.get();
    VehicleInput in;
    float back = -speed;
    float look = std::clamp(5.0f + 0.9f * std::abs(speed), 6.0f, 10.0f);
    in.steer = pursuitSteer(flat(pointAt(s + look)) - rear, right, speed);

    float want = std::min(targetSpeed(s, std::abs(speed)), kReverseSpeed);
    float err = want - back;
    if (err > 0.0f) in.brake = std::clamp(0.25f + 0.35f * err, 0.0f, 0.6f);
    else if (err < -0.6f && back > 0.8f) in.throttle = std::clamp(-0.22f * err, 0.0f, 1.0f);
    if (pullUp(parkingGap(s), back, want)) {
        in.throttle = 0.0f;
        in.brake = 0.0f;
        in.handbrake = true;
    }
    vc->drive(in);
    watchStuck(speed, want, s, " m of the way back into the bay");
}

void Autopilot::watchStops() {
    for (std::size_t i = 0; i < stops_.size(); ++i) {
        Stop& st = stops_[i];
        if (st.reached) continue;
        BoxCollider* t = stopTrigger(st.object);
        if (t && t->enabled()) continue;
        if (!t && st.object.alive()) continue;
        if (st.object.alive() && !st.object.shownInHierarchy()) continue;
        st.reached = true;
        ++stopsReached_;
        auto* a = st.object.alive() ? st.object.getComponent<charcterAssignation>() : nullptr;
        const char* kind = a && a->isPickPoint ? "pick-up" : (a && a->isDropPoint ? "drop-off" : "stop");
        std::ostringstream line;
        line.setf(std::ios::fixed);
        line.precision(1);
        line << "stop " << stopsReached_ << "/" << stops_.size() << ": " << kind << " "
             << (st.object.alive() ? st.object.name() : std::string("?")) << " reached at t=" << engine_.time().time
             << " s";
        if (GamePlayScript_* gp = GamePlayScript_::instance(engine_).get()) line << ", " << gp->TotalTime << " s left";
        say(line.str());
    }
}

// The last city level shows its end-of-city panel instead of completing: its button completes it,
// and a player presses it.
void Autopilot::finishCity() {
    GamePlayScript_* gp = GamePlayScript_::instance(engine_).get();
    if (cityEndPressed_ || !gp || !gp->EndCityMode_.alive() || !gp->EndCityMode_.shownInHierarchy()) return;
    std::function<SceneObject(SceneObject)> findButton = [&](SceneObject o) -> SceneObject {
        if (o.getComponent<Button>()) return o;
        for (int i = 0; i < o.childCount(); ++i)
            if (SceneObject b = findButton(o.child(i)); b.alive()) return b;
        return {};
    };
    SceneObject button = findButton(gp->EndCityMode_);
    if (!button.alive()) {
        fail("the end-of-city panel has no button to go on with");
        return;
    }
    if (PressResult r = engine_.service<UiSystem>().press(button); r) {
        cityEndPressed_ = true;
        say("autopilot: pressed " + button.path() + " on the end-of-city panel");
    }
}

// How well the bus stands in the bay, once each time the bay takes it as aligned (the level and
// its bay may be gone by the frame the autopilot sees the level end).
void Autopilot::reportParking() {
    if (!parking_ || !bay_.alive() || !bus_.alive()) return;
    auto* bay = bay_.getComponent<ParkingBay>();
    bool aligned = bay && bay->aligned();
    if (aligned == reportedAligned_) return;
    reportedAligned_ = aligned;
    if (!aligned) return;
    glm::vec2 off = flat(bus_.position() - bay_.position());
    glm::vec2 want = glm::normalize(flat(bay_.forward()) + glm::vec2(1e-6f, 0.0f));
    glm::vec2 have = glm::normalize(flat(bus_.forward()) + glm::vec2(1e-6f, 0.0f));
    float angle = std::atan2(want.x * have.y - want.y * have.x, glm::dot(want, have)) * 180.0f / 3.14159265f;
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(2);
    line << "parked: " << glm::dot(off, want) << " m along and " << (off.x * want.y - off.y * want.x)
         << " m across the bay's centre, " << angle << " degrees";
    say(line.str());
}

// --- a whole run ---------------------------------------------------------------------------------

AutoplayResult runAutoplay(const AutoplayOptions& o) {
    using Clock = std::chrono::steady_clock;
    auto wallStart = Clock::now();
    AutoplayResult res;

    Engine engine;
    installGame(engine, GameSetupOptions{.dataDir = o.dataDir, .contentDir = o.contentDir, .offline = o.offline,
                                         .recordReplays = o.recordReplays});
    SaveStore& store = engine.service<SaveStore>();
    GameManager& gm = GameManager::Instance(engine);
    gm.SelectedMode_ = o.mode;
    store.WriteInt(gm.levelIndexKey(o.mode), o.level);
    if (o.bus >= 0) store.WriteInt("Vehicle", o.bus);
    int balanceBefore = store.ReadInt("TotalEarning");

    std::string scene(gameplayScene(o.mode));
    HeadlessDriver driver(engine);
    if (!engine.scenes().hasScene(scene) || !engine.scenes().load(scene)) {
        res.problem = "the content has no scene " + scene;
        return res;
    }

    Autopilot pilot(engine);
    pilot.onProgress = o.progress;
    long frames = 0;
    double endedAt = -1.0;
    auto frame = [&] {
        pilot.update();
        driver.step(1);
        ++frames;
    };
    while (engine.time().unscaledTime < o.maxSimSeconds && !engine.quitRequested()) {
        frame();
        if (pilot.phase() == Autopilot::Phase::Failed) break;
        if (pilot.phase() == Autopilot::Phase::Ended) {
            if (endedAt < 0) endedAt = engine.time().unscaledTime;
            // Let the results scene load and take the outcome in (it pays on its first frames).
            if (engine.time().unscaledTime - endedAt > 4.0) break;
        }
    }
    if (res.outcome.empty()) res.outcome = endedAt >= 0 ? store.ReadString("GameOver") : "";
    res.earning = store.ReadInt("Earning");
    res.timeLeft = store.ReadInt("Time");
    res.balance = store.ReadInt("TotalEarning");
    res.paid = res.balance - balanceBefore;
    res.unlocked = store.ReadInt(gm.levelUnlockedKey(o.mode));
    res.simSeconds = engine.time().unscaledTime;
    res.frames = frames;
    res.stopsReached = pilot.stopsReached();
    res.timeLimit = pilot.timeLimit();
    res.carsTouched = pilot.carsTouched();
    res.walkersTouched = pilot.walkersTouched();
    res.secondsLeft = pilot.secondsLeft();
    res.problem = pilot.problem();
    store.Flush();
    engine.shutdown();
    res.saved = store.allSaved();
    if (!res.saved) res.saveProblem = store.lastSaveError();
    res.saves = store.savesWritten();
    res.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    return res;
}

std::string resultLine(const AutoplayOptions& o, const AutoplayResult& r) {
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line << "result: outcome=" << (r.outcome.empty() ? "none" : r.outcome) << " mode=" << modeName(o.mode)
         << " level=" << o.level << " paid=" << r.paid << " balance=" << r.balance << " unlocked=" << r.unlocked;
    line.precision(1);
    line << " sim_seconds=" << r.simSeconds << " frames=" << r.frames;
    line.precision(2);
    line << " wall_seconds=" << r.wallSeconds;
    return line.str();
}

}  // namespace cl
