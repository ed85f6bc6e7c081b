/*
 * Turns the state of the running level into label texts, icon colours, an arrow and map markers.
 * Each frame tries to find the level until that succeeds once; the stops are then gathered below
 * the level's root, put in route order and kept. From then on each frame reads the bus's gauges,
 * picks out the next stop and the last one reached, and derives from those two the target, the
 * objective's words, the arrow and the map. Widgets that are not set are skipped.
 */
#include "level/DrivingHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "level/AutopilotRoute.h"
#include "level/GamePlayScript_.h"
#include "level/ParkingBay.h"
#include "level/Player.h"
#include "level/charcterAssignation.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/physics/Colliders.h"
#include "platform/ui/VectorGraphic.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"

namespace cl {
namespace {

constexpr float kDegrees = 57.2957795f;

// Assigns only when the text differs, so calling it every frame leaves an unchanged label
// untouched.
void setText(const Ref<Label>& label, const std::string& text) {
    if (Label* l = label.get(); l && l->text != text) l->text = text;
}

// A stop is reached once the bus's trigger handler has switched its trigger off.
bool reached(SceneObject stop) {
    // A stop that is gone or has no box counts as reached too, so it can never hold up the search
    // for the next one.
    auto* box = stop.alive() ? stop.getComponent<BoxCollider>() : nullptr;
    return !box || !box->enabled();
}

// Where a stop's bus stands: its bay marker (child 0), else the stop itself.
glm::vec3 bayOf(SceneObject stop) { return stop.childCount() > 0 ? stop.child(0).position() : stop.position(); }

// Compass heading of a direction on the ground: 0 along +z, growing clockwise (towards +x).
float headingOf(glm::vec3 d) { return std::atan2(d.x, d.z) * kDegrees; }

// How far along the route the point nearest to p lies, measured on the ground. For a route (0,0),
// (0,100), (50,100) in x and z and p at (20,90), the first leg is 20 away and the second 10, so
// the answer is 100 + 20 = 120.
float along(const std::vector<glm::vec3>& route, glm::vec3 p) {
    float best = 1e30f, bestAlong = 0.0f, sum = 0.0f;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec2 a(route[i].x, route[i].z), b(route[i + 1].x, route[i + 1].z), q(p.x, p.z);
        glm::vec2 ab = b - a;
        float l2 = glm::dot(ab, ab);
        // Clamping keeps the nearest point on the leg; two equal waypoints give t = 0 instead of a
        // division by zero.
        float t = l2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        float d = glm::length(q - (a + ab * t));
        // The strict comparison keeps the earlier leg when two are equally near. The sum must not
        // yet include this leg here.
        if (d < best) best = d, bestAlong = sum + std::sqrt(l2) * t;
        sum += std::sqrt(l2);
    }
    return bestAlong;
}

}  // namespace

// Every early return comes before stops_ is touched, so the frames that fail and try again add no
// stop twice.
bool DrivingHud::findLevel() {
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    if (!gp || !gp->levelStarted()) return false;
    auto& list = gp->levelList();
    if (gp->LevelIndex < 0 || static_cast<std::size_t>(gp->LevelIndex) >= list.size()) return false;
    SceneObject root = list[static_cast<std::size_t>(gp->LevelIndex)].PlayerStartPoint.parent();
    if (!root.alive()) return false;
    std::vector<glm::vec3> route;
    if (auto* r = root.getComponentInChildren<AutopilotRoute>(true)) route = r->waypoints();
    std::function<void(SceneObject)> collect = [&](SceneObject o) {
        if (auto* s = o.getComponent<charcterAssignation>())
            stops_.push_back({o, s->isPickPoint, route.size() >= 2 ? along(route, o.position()) : 0.0f});
        for (SceneObject ch : o.children()) collect(ch);
    };
    collect(root);
    // Without a route every stop has along = 0, and the stable sort then keeps them in the order
    // the scene tree was walked.
    std::stable_sort(stops_.begin(), stops_.end(), [](const Stop& a, const Stop& b) { return a.along < b.along; });
    if (auto* bay = root.getComponentInChildren<ParkingBay>(true)) bay_ = bay->object();
    if (MiniMap* map = Map.get()) {
        std::vector<MiniMap::Marker> markers;
        for (const Stop& s : stops_)
            markers.push_back({bayOf(s.object), s.pickUp ? pickUpColor : dropOffColor, s.pickUp, false, s.pickUp ? 1 : -1});
        if (bay_.alive()) markers.push_back({bay_.position(), parkingColor, true});
        // Without a route the start point and the places still frame the map.
        if (route.size() < 2) route.push_back(list[static_cast<std::size_t>(gp->LevelIndex)].PlayerStartPoint.position());
        // The route is moved away here, so the stops' places along it have to be worked out before
        // this.
        map->setRoute(std::move(route));
        map->setMarkers(std::move(markers));
    }
    return true;
}

std::string DrivingHud::objectiveText(const Stop* next, const Stop* last) const {
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    Player* p = Player::instance(engine()).get();
    VehicleController* bus = gp && gp->ActiveVehicle.alive() ? gp->ActiveVehicle.getComponent<VehicleController>() : nullptr;
    int onBoard = p ? p->counter_ : 0;
    // Boarding outranks the way to the next stop: the text stays on the passengers until
    // isInFinish is set, even when a next stop is known.
    if (last && last->pickUp && p && !p->isInFinish) {
        if (p->TotalPassenger == 0) return "The door opens...";
        char line[64];
        std::snprintf(line, sizeof line, "Passengers boarding: %d of %d", onBoard, p->TotalPassenger);
        return line;
    }
    // Reached only with every stop behind the bus, the last in route order being a drop-off.
    if (last && !last->pickUp && !next) return "Passengers getting off...";
    std::string task;
    if (next && next->pickUp) task = "Drive to the yellow stop and pick up the passengers";
    else if (next) task = onBoard > 0 ? "Take the passengers to the blue stop" : "Drive to the blue stop";
    else if (bay_.alive()) task = "Park the bus in the yellow bay and stop";
    // The engine is asked for only before the first stop is reached; after that a stopped engine
    // does not change the task's words.
    if (bus && !bus->isEngineRunning() && !last) return task.empty() ? "Start the engine" : "Start the engine. " + task;
    return task;
}

void DrivingHud::showTarget(SceneObject busObject) {
    const Stop* next = nullptr;
    const Stop* last = nullptr;
    // The list is in route order, so next is the first stop not yet reached, while last is the
    // furthest one reached and may lie beyond next if stops were taken out of order.
    for (const Stop& s : stops_) {
        if (reached(s.object)) last = &s;
        else if (!next) next = &s;
    }
    // The bay is a target only in a level without stops; otherwise the target becomes empty after
    // the last stop, which hides the arrow and clears the distance.
    target_ = next ? next->object : (bay_.alive() && stops_.empty() ? bay_ : SceneObject{});
    setText(Objective, objectiveText(next, last));

    glm::vec3 goal = next ? bayOf(next->object) : (target_.alive() ? target_.position() : glm::vec3(0.0f));
    glm::vec3 d = goal - busObject.position();
    d.y = 0.0f;
    float dist = glm::length(d);
    if (Icon* arrow = StopArrow.get()) {
        arrow->setEnabled(target_.alive());
        glm::vec3 f = busObject.forward();
        float rel = headingOf(d) - headingOf(f);
        // Brings the angle into -180 to 180 so the arrow turns the short way. Bus heading 170,
        // goal at -170: rel is -340, plus 540 is 200, minus 180 is 20, a little to the right. The
        // 540 keeps fmod's input positive, as rel is never below -360.
        rel = std::fmod(rel + 540.0f, 360.0f) - 180.0f;
        // Almost on top of the goal the direction jumps about, so the arrow rests straight up.
        arrow->rotation = dist > 0.5f ? rel : 0.0f;
    }
    char text[32] = "";
    if (target_.alive()) {
        if (dist < 1000.0f) std::snprintf(text, sizeof text, "%d m", static_cast<int>(std::lround(dist)));
        else std::snprintf(text, sizeof text, "%.1f km", dist / 1000.0f);
    }
    setText(StopDistance, text);
    if (MiniMap* map = Map.get()) {
        // The markers are rebuilt every frame because the flag for the current target moves from
        // stop to stop.
        std::vector<MiniMap::Marker> markers;
        for (const Stop& s : stops_)
            markers.push_back({bayOf(s.object), s.pickUp ? pickUpColor : dropOffColor, s.pickUp, next == &s, s.pickUp ? 1 : -1});
        if (bay_.alive()) markers.push_back({bay_.position(), parkingColor, true, target_ == bay_});
        map->setMarkers(std::move(markers));
        map->setPlayer(busObject.position(), headingOf(busObject.forward()));
    }
}

void DrivingHud::update() {
    if (!found_) found_ = findLevel();
    GamePlayScript_* gp = GamePlayScript_::instance(engine()).get();
    if (!found_ || !gp || !gp->ActiveVehicle.alive()) return;
    SceneObject busObject = gp->ActiveVehicle;
    auto* bus = busObject.getComponent<VehicleController>();
    if (bus) {
        float kmh = bus->speedKmh();
        // Reversing shows a positive number, and a speed that is not finite shows 0, as rounding
        // it to an integer has no defined result.
        setText(Speed, std::to_string(std::isfinite(kmh) ? static_cast<int>(std::lround(std::abs(kmh))) : 0));
        const char* gear = !bus->isEngineRunning() ? "N" : (bus->gear() < 0 ? "R" : "D");
        setText(Gear, gear);
        if (Image* fuel = Fuel.get()) {
            // Negative fuel or a capacity that is not above zero shows a full tank; the negated
            // test also catches a capacity that is not a number.
            float level = bus->fuel < 0.0f || !(bus->fuelCapacity > 0.0f) ? 1.0f : bus->fuel / bus->fuelCapacity;
            fuel->setFillAmount(std::clamp(level, 0.0f, 1.0f));
        }
        // The lamps blink; the screen's arrows blink with them.
        bool blinkOn = std::fmod(time().unscaledTime, 2.0 * bus->indicatorBlinkInterval) < bus->indicatorBlinkInterval;
        IndicatorState ind = bus->indicator();
        if (Icon* l = IndicatorLeft.get())
            l->color = ind == IndicatorState::Left && blinkOn ? indicatorOnColor : indicatorOffColor;
        if (Icon* r = IndicatorRight.get())
            r->color = ind == IndicatorState::Right && blinkOn ? indicatorOnColor : indicatorOffColor;
    }
    if (Player* p = Player::instance(engine()).get()) setText(Passengers, std::to_string(std::max(0, p->counter_)));
    showTarget(busObject);
}

void registerDrivingHudTypes(TypeRegistry& r) {
    r.add<DrivingHud>("DrivingHud")
        .field("Speed", &DrivingHud::Speed)
        .field("Gear", &DrivingHud::Gear)
        .field("Fuel", &DrivingHud::Fuel)
        .field("Passengers", &DrivingHud::Passengers)
        .field("StopArrow", &DrivingHud::StopArrow)
        .field("StopDistance", &DrivingHud::StopDistance)
        .field("Objective", &DrivingHud::Objective)
        .field("Map", &DrivingHud::Map)
        .field("IndicatorLeft", &DrivingHud::IndicatorLeft)
        .field("IndicatorRight", &DrivingHud::IndicatorRight)
        .field("pickUpColor", &DrivingHud::pickUpColor)
        .field("dropOffColor", &DrivingHud::dropOffColor)
        .field("parkingColor", &DrivingHud::parkingColor)
        .field("indicatorOnColor", &DrivingHud::indicatorOnColor)
        .field("indicatorOffColor", &DrivingHud::indicatorOffColor);
}

}  // namespace cl
