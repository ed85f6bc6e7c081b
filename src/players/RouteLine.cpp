#include "players/RouteLine.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace cl {

namespace {

constexpr float kSharpBend = 1.0f / 25.0f;  // 1/m: a turn at a junction, not a swing into a stop

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

}  // namespace

void RouteLine::setUp(std::vector<glm::vec3> route, std::vector<float> along, std::vector<float> curvature,
                      float halfWidth, float reach) {
    route_ = std::move(route);
    along_ = std::move(along);
    curvature_ = std::move(curvature);
    halfWidth_ = halfWidth;
    reach_ = reach;
    along_.resize(route_.size(), along_.empty() ? 0.0f : along_.back());
    curvature_.resize(route_.size(), 0.0f);
    // The same sum as `swing` makes for each bend, so no call of it ever gives more.
    maxSwing_ = 0.0f;
    const float hw = halfWidth_;
    for (std::size_t i = 1; i + 1 < route_.size(); ++i) {
        if (curvature_[i] < kSharpBend) continue;
        float r = 1.0f / curvature_[i];
        maxSwing_ = std::max(maxSwing_, std::sqrt((r + hw) * (r + hw) + reach_ * reach_) - r - hw);
    }
}

RouteLine::Stretch RouteLine::stretch(float front) const {
    Stretch s;
    if (route_.size() < 2) return s;
    const auto segEnd = along_.begin() + static_cast<std::ptrdiff_t>(route_.size() - 1);
    // The first segment whose end reaches 10 m behind the front, the last that starts within 50 m ahead.
    auto first = std::lower_bound(along_.begin() + 1, along_.end(), front - 10.0f);
    auto past = std::upper_bound(along_.begin(), segEnd, front + 50.0f);
    s.first = static_cast<std::size_t>(first - along_.begin()) - 1;
    if (past == along_.begin()) return {1, 0};
    s.last = static_cast<std::size_t>(past - along_.begin()) - 1;
    if (s.first > s.last) return {1, 0};
    return s;
}

RouteLine::Box RouteLine::bounds(Stretch s) const {
    Box b;
    for (std::size_t i = s.first; i <= s.last + 1 && i < route_.size(); ++i) {
        glm::vec2 p = flat(route_[i]);
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return b;
}

RouteLine::Placed RouteLine::place(std::size_t i, glm::vec2 q) const {
    glm::vec2 a = flat(route_[i]), ab = flat(route_[i + 1]) - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 0 ? std::clamp(glm::dot(q - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    glm::vec2 off = q - (a + ab * t);
    float d = glm::length(off);
    return {d, along_[i] + t * std::sqrt(l2), (ab.y * off.x - ab.x * off.y) >= 0.0f ? d : -d};
}

std::pair<float, float> RouteLine::project(glm::vec2 q, Stretch s) const {
    float best = 1e30f, bestAlong = -1e30f, bestLateral = 1e30f;
    for (std::size_t i = s.first; i <= s.last && i + 1 < route_.size(); ++i) {
        Placed p = place(i, q);
        if (p.distance < best) {
            best = p.distance;
            bestAlong = p.along;
            bestLateral = p.lateral;
        }
    }
    return {bestAlong, bestLateral};
}

// In a bend of radius R (at the rear axle) the front corner sweeps out to sqrt((R + w)² + reach²)
// from its centre: that much past the lane the route keeps to.
float RouteLine::swing(float along, float lateral) const {
    float out = 0.0f;
    const float hw = halfWidth_, reach = reach_;
    auto first = std::lower_bound(along_.begin(), along_.end(), along - reach - 2.0f);
    std::size_t i0 = std::max<std::size_t>(1, static_cast<std::size_t>(first - along_.begin()));
    for (std::size_t i = i0; i + 1 < route_.size(); ++i) {
        if (along_[i] < along - reach - 2.0f) continue;
        if (along_[i] > along + 2.0f) break;
        if (curvature_[i] < kSharpBend) continue;
        // Only on the bend's outside: a clockwise bend swings the front out to the left.
        glm::vec2 a = flat(route_[i] - route_[i - 1]), b = flat(route_[i + 1] - route_[i]);
        if ((a.x * b.y - a.y * b.x) * lateral <= 0.0f) continue;
        float r = 1.0f / curvature_[i];
        out = std::max(out, std::sqrt((r + hw) * (r + hw) + reach * reach) - r - hw);
    }
    return out;
}

}  // namespace cl
