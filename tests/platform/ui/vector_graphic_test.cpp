// Drawn graphics keep the screen's sense of direction: the mini-map puts world +x on the right and
// +z at the top, and a rotation turns an icon clockwise, as the steering wheel and the arrows need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/ui/VectorGraphic.h"

namespace cl::test {
namespace {

TEST(MiniMap, EastIsRightNorthIsUpAndTheWholeRouteFits) {
    MiniMap map;
    map.setRoute({{-100, 0, -40}, {0, 0, 0}, {100, 0, 40}});
    map.setMarkers({{{60, 0, 200}, {}, false, false}});  // a stop well north of the route
    const struct {
        glm::vec3 world;
        float x, y;  // expected sign in the box: -1, 0 or 1
    } cases[] = {{{100, 0, 40}, 1, 0}, {{-100, 0, -40}, -1, -1}, {{60, 0, 200}, 1, 1}};
    for (auto c : cases) {
        glm::vec2 p = map.toBox(c.world);
        EXPECT_TRUE(c.x == 0 || p.x * c.x > 0.1f) << p.x;
        EXPECT_TRUE(c.y == 0 || p.y * c.y > 0.1f) << p.y;
        EXPECT_LT(std::abs(p.x), 1.0f - map.margin + 1e-4f);
        EXPECT_LT(std::abs(p.y), 1.0f - map.margin + 1e-4f);
    }
    // A bus far off the map stays on its edge.
    EXPECT_FLOAT_EQ(map.toBox({5000, 0, 0}).x, 1.0f);
}

// The autopilot's waypoints lie a few metres apart: the map draws the few that bend its line,
// the bends and both ends kept, every waypoint within a fraction of a pixel of what is drawn.
TEST(MiniMap, TheRouteIsDrawnThroughTheWaypointsThatBendIt) {
    MiniMap map;
    std::vector<glm::vec3> route;
    for (int i = 0; i <= 100; ++i) route.push_back({0, 0, static_cast<float>(i) * 2.0f});  // north 200 m
    for (int i = 1; i <= 50; ++i) route.push_back({static_cast<float>(i) * 2.0f, 0, 200});  // then east
    map.setRoute(route);
    std::vector<Shape> drawn = map.shapes();
    ASSERT_FALSE(drawn.empty());
    const std::vector<glm::vec2>& line = drawn[0].points;
    ASSERT_EQ(line.size(), 3u) << "start, corner, end";
    EXPECT_EQ(line.front(), map.toBox(route.front()));
    EXPECT_EQ(line[1], map.toBox({0, 0, 200}));
    EXPECT_EQ(line.back(), map.toBox(route.back()));

    // A gentle curve keeps enough points that none strays from the line drawn.
    route.clear();
    for (int i = 0; i <= 90; ++i) {
        float a = static_cast<float>(i) * 3.14159265f / 180.0f;
        route.push_back({100.0f * std::cos(a), 0, 100.0f * std::sin(a)});
    }
    map.setRoute(route);
    const std::vector<glm::vec2> arc = map.shapes()[0].points;
    EXPECT_LT(arc.size(), route.size() / 2);
    for (const glm::vec3& w : route) {
        glm::vec2 p = map.toBox(w);
        float nearest = 1e9f;
        for (std::size_t k = 0; k + 1 < arc.size(); ++k) {
            glm::vec2 a = arc[k], d = arc[k + 1] - a;
            float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
            nearest = std::min(nearest, glm::length(p - (a + t * d)));
        }
        EXPECT_LT(nearest, 0.005f);  // of the box's half width: under half a pixel on the map
    }
}

TEST(VectorGraphic, RotationTurnsClockwise) {
    Icon arrow;
    arrow.icon = IconKind::ArrowUp;
    arrow.rotation = 90.0f;
    std::vector<Shape> shapes = arrow.shapes();
    ASSERT_FALSE(shapes.empty());
    glm::vec2 tip = shapes[0].points[0];  // the arrow's point, straight up unturned
    EXPECT_GT(tip.x, 0.5f);
    EXPECT_NEAR(tip.y, 0.0f, 1e-4f);

    MiniMap map;
    map.setRoute({{-50, 0, 0}, {50, 0, 0}});
    map.setPlayer({0, 0, 0}, 90.0f);  // heading east
    std::vector<Shape> drawn = map.shapes();
    glm::vec2 nose = drawn.back().points[0];
    EXPECT_GT(nose.x, 0.05f);
    // The nose stands out from the rest of the pointer, so which way it points is plain.
    glm::vec2 centre = map.toBox({0, 0, 0});
    ASSERT_GE(drawn.size(), 3u);  // the route, then the pointer's two halves
    for (std::size_t i = drawn.size() - 2; i < drawn.size(); ++i)
        for (std::size_t k = 1; k < drawn[i].points.size(); ++k)
            EXPECT_GT(glm::length(nose - centre), 1.3f * glm::length(drawn[i].points[k] - centre));
}

TEST(MiniMap, PickUpAndDropOffDifferInShapeAndArrowNotOnlyInColour) {
    MiniMap map;
    map.setRoute({{0, 0, -100}, {0, 0, 100}});
    const Color yellow{1.0f, 0.8f, 0.1f, 1.0f}, blue{0.2f, 0.4f, 0.9f, 1.0f};
    map.setMarkers({{{0, 0, -50}, yellow, true, false, 1}, {{0, 0, 50}, blue, false, false, -1}});
    std::vector<Shape> drawn = map.shapes();
    ASSERT_EQ(drawn.size(), 5u);  // the route, then per stop its marker and its arrow
    EXPECT_EQ(drawn[1].kind, Shape::Kind::Polygon) << "the pick-up is a square";
    EXPECT_EQ(drawn[3].kind, Shape::Kind::Circle) << "the drop-off is round";
    struct Case {
        const Shape& arrow;
        glm::vec2 centre;
        float up;  // +1 points up (getting on), -1 down (getting off)
        bool darkInk;
    } cases[] = {{drawn[2], map.toBox({0, 0, -50}), 1.0f, true}, {drawn[4], map.toBox({0, 0, 50}), -1.0f, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.arrow.points.size(), 3u);
        EXPECT_GT((c.arrow.points[0].y - c.centre.y) * c.up, 0.03f) << "the point of the arrow";
        for (std::size_t k = 1; k < 3; ++k) EXPECT_LT((c.arrow.points[k].y - c.centre.y) * c.up, 0.0f);
        // Readable on its marker: dark on the light yellow, white on the dark blue.
        EXPECT_EQ(c.arrow.color.r < 0.5f, c.darkInk);
    }
}

}  // namespace
}  // namespace cl::test
