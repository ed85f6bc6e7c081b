#pragma once
// The bus's route on the ground, as the town autopilot measures traffic against it: where a point
// lies against the stretch of route near the bus's front (distance along the route and signed
// distance to its right), and how far the bus's front swings out past its half width in a bend.
// The route never moves during a level, so what depends only on it is worked out once.

#include <cstddef>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace cl {

class RouteLine {
public:
    // `along` is the length of route at each waypoint, `curvature` its bend there (1/m);
    // `halfWidth` is the bus's, `reach` from its rear axle to its front.
    void setUp(std::vector<glm::vec3> route, std::vector<float> along, std::vector<float> curvature, float halfWidth,
               float reach);
    bool empty() const { return route_.size() < 2; }
    std::size_t segments() const { return route_.size() < 2 ? 0 : route_.size() - 1; }

    // The segments a point is placed against while the bus's front is at `front` along the
    // route: those reaching from 10 m behind it to 50 m ahead. Empty when first > last.
    struct Stretch {
        std::size_t first = 1, last = 0;
        bool contains(std::size_t i) const { return first <= i && i <= last; }
    };
    Stretch stretch(float front) const;

    // A point against one segment: its distance from it, and along / lateral as `project` gives them.
    struct Placed {
        float distance, along, lateral;
    };
    Placed place(std::size_t segment, glm::vec2 q) const;

    // The nearest segment of the stretch (the first of equals): (along, lateral); with no segment
    // in the stretch, (-1e30, 1e30).
    std::pair<float, float> project(glm::vec2 q, Stretch s) const;

    // The box around a stretch's waypoints: a point more than `margin` outside it lies further
    // than that from every segment of the stretch.
    struct Box {
        glm::vec2 lo{1e30f}, hi{-1e30f};
        bool holds(glm::vec2 q, float margin) const {
            return q.x >= lo.x - margin && q.x <= hi.x + margin && q.y >= lo.y - margin && q.y <= hi.y + margin;
        }
    };
    Box bounds(Stretch s) const;

    // How far past its half width the bus's front reaches out at `along` on the side of `lateral`.
    float swing(float along, float lateral) const;
    // The most `swing` ever gives on this route.
    float maxSwing() const { return maxSwing_; }
    float halfWidth() const { return halfWidth_; }

private:
    std::vector<glm::vec3> route_;
    std::vector<float> along_, curvature_;
    float halfWidth_ = 1.25f, reach_ = 9.0f, maxSwing_ = 0.0f;
};

}  // namespace cl
