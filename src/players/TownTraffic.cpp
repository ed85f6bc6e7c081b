#include "players/TownTraffic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "level/CityLevelsHandler.h"
#include "platform/traffic/Traffic.h"

namespace cl {

namespace {

constexpr float kCarHalfWidth = 0.95f, kCarHalfLength = 2.25f;
constexpr float kWalkerRadius = 0.4f;
constexpr float kMargin = 0.6f;      // lateral room left between the bus and a car it passes
constexpr float kGap = 3.5f;         // where the bus stands behind a car
constexpr float kHorizon = 5.0f;     // seconds of a car's way looked ahead
constexpr float kLookAhead = 45.0f;  // metres of route checked past the bus's front
constexpr float kReaction = 0.8f;    // seconds of the bus's speed kept as room

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

std::uint32_t key(const SceneObject& o) { return o.id().index * 2654435761u ^ o.id().gen; }

// A rectangle on the ground: centre, unit axes (right, forward) and half sizes.
struct Footprint {
    glm::vec2 c, r, f;
    float hw, hl;
};

Footprint footprint(const SceneObject& o, glm::vec3 center, float hw, float hl) {
    glm::quat q = o.rotation();
    glm::vec2 f = flat(q * glm::vec3(0, 0, 1)), r = flat(q * glm::vec3(1, 0, 0));
    float lf = glm::length(f), lr = glm::length(r);
    f = lf > 1e-4f ? f / lf : glm::vec2(0, 1);
    r = lr > 1e-4f ? r / lr : glm::vec2(1, 0);
    return {flat(o.position() + q * center), r, f, hw, hl};
}

// Separating axes of two rectangles.
bool overlap(const Footprint& a, const Footprint& b) {
    glm::vec2 d = b.c - a.c;
    for (glm::vec2 axis : {a.r, a.f, b.r, b.f}) {
        float ra = a.hw * std::abs(glm::dot(a.r, axis)) + a.hl * std::abs(glm::dot(a.f, axis));
        float rb = b.hw * std::abs(glm::dot(b.r, axis)) + b.hl * std::abs(glm::dot(b.f, axis));
        if (std::abs(glm::dot(d, axis)) > ra + rb) return false;
    }
    return true;
}

}  // namespace

void TownTraffic::setUp(SceneObject root, RouteLine route) {
    spawners_.clear();
    placed_.clear();
    walkers_.clear();
    std::vector<Ref<TrafficLane>> lanes;
    std::function<void(SceneObject)> walk = [&](SceneObject o) {
        if (auto* s = o.getComponent<TrafficSpawner>()) spawners_.push_back(s);
        if (auto* l = o.getComponent<TrafficLane>()) lanes.push_back(l);
        if (o.getComponent<TrafficCar>()) placed_.push_back(o);
        for (int i = 0; i < o.childCount(); ++i) walk(o.child(i));
    };
    walk(root);
    if (auto* handler = root.getComponent<CityLevelsHandler>()) walkers_ = handler->walkers();
    route_ = std::move(route);
    measureLanes(lanes);
}

void TownTraffic::measureLanes(const std::vector<Ref<TrafficLane>>& lanes) {
    pieces_.clear();
    points_.clear();
    near_.clear();
    if (route_.empty()) return;
    // No point further than this from the stretch near the bus ever counts, nor the point after it.
    const float radius = route_.halfWidth() + kCarHalfWidth + kMargin + route_.maxSwing() + 2.0f;
    auto add = [&](glm::vec3 p, LanePiece& piece) {
        LanePoint lp{p, static_cast<std::uint32_t>(near_.size()), 0};
        for (std::size_t i = 0; i < route_.segments(); ++i) {
            RouteLine::Placed at = route_.place(i, flat(p));
            if (!(at.distance <= radius)) continue;
            near_.push_back({static_cast<std::uint32_t>(i), at});
            piece.segLo = std::min(piece.segLo, static_cast<std::uint32_t>(i));
            piece.segHi = std::max(piece.segHi, static_cast<std::uint32_t>(i));
        }
        lp.nearCount = static_cast<std::uint32_t>(near_.size()) - lp.firstNear;
        points_.push_back(lp);
    };
    for (const Ref<TrafficLane>& ref : lanes) {
        TrafficLane* lane = ref.get();
        if (!lane) continue;
        std::vector<glm::vec3> wps = lane->waypoints();
        for (std::size_t i = 0; i + 1 < wps.size(); ++i) {
            glm::vec3 a = wps[i], d = wps[i + 1] - wps[i];
            d.y = 0.0f;
            float len = glm::length(flat(d));
            if (len < 1e-3f) continue;
            d /= len;
            LanePiece piece{static_cast<std::uint32_t>(points_.size()), 0, UINT32_MAX, 0};
            for (float u = 0.0f; u <= len; u += 1.0f, ++piece.count) add(a + d * u, piece);
            add(a + d * len, piece);
            pieces_.push_back(piece);
        }
    }
}

std::optional<std::pair<float, float>> TownTraffic::placeNear(const LanePoint& p, RouteLine::Stretch s) const {
    std::optional<std::pair<float, float>> out;
    float best = 1e30f;
    for (std::uint32_t k = p.firstNear; k < p.firstNear + p.nearCount; ++k) {
        const Near& n = near_[k];
        if (!s.contains(n.segment) || !(n.at.distance < best)) continue;
        best = n.at.distance;
        out = std::pair{n.at.along, n.at.lateral};
    }
    return out;
}

template <class Fn>
void TownTraffic::forEachCar(Fn fn) const {
    for (const SceneObject& c : placed_)
        if (c.alive()) fn(c);
    for (const Ref<TrafficSpawner>& s : spawners_)
        if (TrafficSpawner* sp = s.get())
            for (const SceneObject& c : sp->cars())
                if (c.alive()) fn(c);
}

int TownTraffic::liveCars() const {
    int n = 0;
    forEachCar([&n](const SceneObject&) { ++n; });
    return n;
}

std::vector<std::pair<float, float>> TownTraffic::crossings(glm::vec2 at, float frontAlong) const {
    std::vector<std::pair<float, float>> out;
    const RouteLine::Stretch near = route_.stretch(frontAlong);
    const float band = route_.halfWidth() + kCarHalfWidth + kMargin;
    for (const LanePiece& piece : pieces_) {
        if (piece.segLo > piece.segHi || piece.segHi < near.first || piece.segLo > near.last) continue;
        // Where the lane runs across the route inside the bus's band, that stretch of route is a
        // crossing. A lane along the route is none.
        float lo = 1e30f, hi = -1e30f;
        // The point a metre on is the next step's point: placed once, kept for it.
        std::optional<std::pair<float, float>> kept;
        for (std::uint32_t k = 0; k < piece.count; ++k) {
            std::optional<std::pair<float, float>> here = std::exchange(kept, std::nullopt);
            const LanePoint& p = points_[piece.firstPoint + k];
            if (glm::length(flat(p.p) - at) > kLookAhead + 30.0f) continue;  // far off: not this stretch
            if (!here) here = placeNear(p, near);
            if (!here) continue;  // nowhere near the stretch
            auto [along, lateral] = *here;
            const float swing = route_.swing(along, lateral);
            if (std::abs(lateral) > band + swing) continue;
            const LanePoint& q = points_[piece.firstPoint + k + 1];
            std::optional<std::pair<float, float>> next = placeNear(q, near);
            if (!next) next = route_.project(flat(q.p), near);
            if (k + 1 < piece.count) kept = next;
            if (std::abs(next->second - lateral) < 0.5f && swing <= 0.0f) continue;
            float ahead = along - frontAlong;
            if (ahead < -1.0f || ahead > kLookAhead) continue;
            lo = std::min(lo, ahead);
            hi = std::max(hi, ahead);
        }
        if (lo <= hi) out.emplace_back(lo - kCarHalfWidth - kMargin, hi + kCarHalfWidth + kMargin);
    }
    return out;
}

float TownTraffic::speedLimit(glm::vec2 at, float frontAlong, float length, float speed, float decel) const {
    float limit = 1e9f;
    if (route_.empty()) return limit;
    const float pace = std::max(speed, 1.0f);
    const float halfWidth = route_.halfWidth();
    const std::vector<std::pair<float, float>> zones = crossings(at, frontAlong);
    const RouteLine::Stretch near = route_.stretch(frontAlong);
    // A car further than it could ever count from the stretch's waypoints needs no placing on it.
    const RouteLine::Box box = route_.bounds(near);
    const float farther = halfWidth + kCarHalfWidth + kMargin + route_.maxSwing() + 1.0f;
    // Where the front may stand, short of `stop`, with no part of the bus across a lane: else a
    // car on that lane drives into its side. Once across a lane's line the bus is in the
    // junction, and waits where it must.
    const bool inJunction =
        std::any_of(zones.begin(), zones.end(), [&](auto z) { return z.first <= 0.0f && -length < z.second; });
    auto standAt = [&](float stop) {
        for (bool moved = !inJunction; moved;) {
            moved = false;
            for (auto [lo, hi] : zones)
                if (lo > 0.0f && stop > lo && stop - length < hi) {
                    stop = lo - 0.5f;
                    moved = true;
                }
        }
        return stop;
    };
    forEachCar([&](const SceneObject& car) {
        auto* tc = car.getComponent<TrafficCar>();
        float v = tc ? tc->speed : 0.0f;
        glm::vec3 fwd = car.forward(), pos = car.position();
        for (float t = 0.0f; t <= kHorizon + 1e-3f; t += 0.5f) {
            glm::vec2 q = flat(pos + fwd * (v * t));
            if (!box.holds(q, farther)) {
                if (v < 0.3f) break;
                continue;
            }
            auto [along, lateral] = route_.project(q, near);
            // Only what is, or is about to be, on the road ahead of the bus's front counts: a car
            // beside the bus or behind it is never one to wait for (and waits for the bus itself).
            float ahead = along - frontAlong;
            // A car under way also counts where the bus's front swings out over its lane in a bend,
            // but only before the bus is in the junction: once in, it clears the bend rather than
            // stand in it with its front across that lane.
            float reach = halfWidth + kCarHalfWidth + kMargin + (v < 0.3f || inJunction ? 0.0f : route_.swing(along, lateral));
            if (std::abs(lateral) > reach || ahead < 1.0f || ahead > kLookAhead) {
                if (v < 0.3f) break;  // standing: where it is now is all there is to look at
                continue;
            }
            // A car that gets there only once the bus, at its pace now, is through finds it
            // gone; any other is waited for, braking early and with time to react.
            if (t > 0.0f && t > (ahead + length + 2.0f * kCarHalfWidth) / pace + 1.0f) break;
            float room = std::max(0.0f, standAt(ahead - kCarHalfLength - kGap) - speed * kReaction);
            limit = std::min(limit, std::sqrt(2.0f * decel * room));
            break;
        }
    });
    return limit;
}

std::vector<SceneObject> TownTraffic::watchTouches(SceneObject bus, glm::vec3 hullCenter, glm::vec3 hullSize) {
    std::vector<SceneObject> fresh;
    if (!bus.alive()) return fresh;
    Footprint hull = footprint(bus, hullCenter, hullSize.x * 0.5f, hullSize.z * 0.5f);
    float reach = glm::length(glm::vec2(hull.hw, hull.hl)) + kCarHalfLength + 1.0f;
    forEachCar([&](const SceneObject& car) {
        if (glm::length(flat(car.position()) - hull.c) > reach) return;
        if (overlap(hull, footprint(car, glm::vec3(0.0f), kCarHalfWidth - 0.03f, kCarHalfLength - 0.05f)))
            if (carsTouched_.insert(key(car)).second) fresh.push_back(car);
    });
    for (const SceneObject& w : walkers_) {
        if (!w.alive() || glm::length(flat(w.position()) - hull.c) > reach) continue;
        if (overlap(hull, footprint(w, glm::vec3(0.0f), kWalkerRadius, kWalkerRadius)) &&
            walkersTouched_.insert(key(w)).second)
            fresh.push_back(w);
    }
    return fresh;
}

}  // namespace cl
