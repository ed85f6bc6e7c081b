/*
 * Turns icons and the mini-map into lists of simple shapes in a -1..1 box, y up. Both go through
 * VectorGraphic::shapes(): the subclass's build() fills an empty list upright, then rotateShapes()
 * turns it. An icon is looked up from fixed coordinates and scaled on each call. The map keeps
 * state between calls: its route and marker setters refit the centre and half extent and thin the
 * route when needed, and build() only reads the result through toBox().
 */
#include "platform/ui/VectorGraphic.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/content/TypeRegistry.h"

namespace cl {
namespace {

constexpr float kPi = 3.14159265f;
const Color kWhite{1, 1, 1, 1};
const Color kCutout{0.05f, 0.05f, 0.08f, 0.85f};  // holes in an icon: the lens, the wheel's hub
const Color kMark{1.0f, 0.82f, 0.0f, 1.0f};       // the wheel's top mark

// With y up, 90 degrees takes (0, 1) to (1, 0), so a map heading of 0 points to +z and 90 to +x.
glm::vec2 turned(glm::vec2 p, float degrees) {
    float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    return {p.x * c + p.y * s, -p.x * s + p.y * c};  // clockwise, y up
}

// Corners may run either way round: box() lists them anticlockwise, the ArrowUp head clockwise.
Shape polygon(std::initializer_list<glm::vec2> pts, Color c = kWhite) {
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.points = pts;
    s.color = c;
    return s;
}

Shape box(float x0, float y0, float x1, float y1, Color c = kWhite) {
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c);
}

Shape line(std::vector<glm::vec2> pts, float thickness, Color c = kWhite, bool closed = false) {
    Shape s;
    s.kind = Shape::Kind::Polyline;
    s.points = std::move(pts);
    s.thickness = thickness;
    s.color = c;
    s.closed = closed;
    return s;
}

Shape circle(glm::vec2 centre, float r, Color c = kWhite) {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.points = {centre};
    s.radius = r;
    s.color = c;
    return s;
}

Shape ring(glm::vec2 centre, float r, float thickness, Color c = kWhite) {
    Shape s = circle(centre, r, c);
    s.kind = Shape::Kind::Ring;
    s.thickness = thickness;
    return s;
}

// Points on an arc about `centre`, angles in degrees anticlockwise from +x.
std::vector<glm::vec2> arc(glm::vec2 centre, float r, float from, float to, int steps = 16) {
    // Both ends are included, so `steps` segments give steps + 1 points: -40 to 40 in 8 steps is 9
    // points, 10 degrees apart. `steps` divides the sweep and must be at least 1.
    std::vector<glm::vec2> pts;
    for (int i = 0; i <= steps; ++i) {
        float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180.0f;
        pts.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    return pts;
}

void iconShapes(IconKind kind, std::vector<Shape>& out) {
    switch (kind) {
        case IconKind::Pause:
            out.push_back(box(-0.5f, -0.65f, -0.15f, 0.65f));
            out.push_back(box(0.15f, -0.65f, 0.5f, 0.65f));
            break;
        case IconKind::Camera:
            out.push_back(box(-0.8f, -0.5f, 0.8f, 0.4f));
            out.push_back(box(-0.3f, 0.4f, 0.25f, 0.6f));
            // The lens is a dark disc laid on the body with a smaller white one on top. A cutout
            // is an ordinary dark shape and removes nothing, so it has to come after the shape it
            // sits in.
            out.push_back(circle({0.0f, -0.05f}, 0.3f, kCutout));
            out.push_back(circle({0.0f, -0.05f}, 0.16f));
            break;
        case IconKind::Horn:
            out.push_back(box(-0.8f, -0.2f, -0.3f, 0.2f));
            out.push_back(polygon({{-0.3f, -0.2f}, {0.35f, -0.65f}, {0.35f, 0.65f}, {-0.3f, 0.2f}}));
            out.push_back(line(arc({0.2f, 0.0f}, 0.45f, -40.0f, 40.0f, 8), 0.1f));
            out.push_back(line(arc({0.2f, 0.0f}, 0.7f, -40.0f, 40.0f, 8), 0.1f));
            break;
        case IconKind::Reset: {
            // A round arrow: the arc runs anticlockwise and its head points on round.
            out.push_back(line(arc({0.0f, 0.0f}, 0.55f, 60.0f, 330.0f, 20), 0.17f));
            // Start and end angle are equal, so both points returned are the arc's end, about
            // (0.48, -0.28); the first one is taken. The head is built round it with its apex up
            // and to the right, the way the arc is travelling there.
            glm::vec2 tip = arc({0.0f, 0.0f}, 0.55f, 330.0f, 330.0f, 1)[0];
            out.push_back(polygon({tip + glm::vec2(-0.3f, -0.05f), tip + glm::vec2(0.3f, 0.05f),
                                   tip + glm::vec2(0.1f, 0.38f)}));
            break;
        }
        case IconKind::ArrowLeft: out.push_back(polygon({{-0.7f, 0.0f}, {0.5f, -0.7f}, {0.5f, 0.7f}})); break;
        case IconKind::ArrowRight: out.push_back(polygon({{0.7f, 0.0f}, {-0.5f, 0.7f}, {-0.5f, -0.7f}})); break;
        case IconKind::ArrowUp:
            // A head on a shaft: which way it points stays plain at any turn and size.
            out.push_back(polygon({{0.0f, 0.9f}, {0.6f, 0.15f}, {-0.6f, 0.15f}}));
            // The shaft reaches 0.16 while the head's base is at 0.15; the small overlap keeps a
            // seam from showing between them. The indicator arrows do the same.
            out.push_back(box(-0.2f, -0.85f, 0.2f, 0.16f));
            break;
        case IconKind::IndicatorLeft:
            out.push_back(polygon({{-0.85f, 0.0f}, {-0.15f, -0.6f}, {-0.15f, 0.6f}}));
            out.push_back(box(-0.16f, -0.25f, 0.8f, 0.25f));
            break;
        case IconKind::IndicatorRight:
            out.push_back(polygon({{0.85f, 0.0f}, {0.15f, 0.6f}, {0.15f, -0.6f}}));
            out.push_back(box(-0.8f, -0.25f, 0.16f, 0.25f));
            break;
        case IconKind::SteeringWheel:
            out.push_back(ring({0.0f, 0.0f}, 0.86f, 0.2f));
            out.push_back(line({{-0.8f, 0.05f}, {-0.2f, 0.0f}}, 0.16f));
            out.push_back(line({{0.8f, 0.05f}, {0.2f, 0.0f}}, 0.16f));
            out.push_back(line({{0.0f, -0.8f}, {0.0f, -0.2f}}, 0.16f));
            out.push_back(circle({0.0f, 0.0f}, 0.26f));
            out.push_back(circle({0.0f, 0.0f}, 0.12f, kCutout));
            // Spans 0.74 to 0.98, which is 0.12 either side of the ring's radius of 0.86. Being an
            // ordinary shape, it turns with the wheel and shows the steering.
            out.push_back(box(-0.09f, 0.74f, 0.09f, 0.98f, kMark));  // top of the rim when straight
            break;
        case IconKind::Pedal:
            out.push_back(line({{-0.45f, -0.8f}, {0.45f, -0.8f}, {0.45f, 0.8f}, {-0.45f, 0.8f}}, 0.12f, kWhite, true));
            for (float y : {-0.4f, 0.0f, 0.4f}) out.push_back(line({{-0.25f, y}, {0.25f, y}}, 0.1f));
            break;
        case IconKind::Fuel:
            out.push_back(box(-0.6f, -0.75f, 0.2f, 0.6f));
            out.push_back(box(-0.45f, 0.15f, 0.05f, 0.45f, kCutout));
            out.push_back(line({{0.2f, 0.3f}, {0.55f, 0.1f}, {0.55f, -0.5f}, {0.75f, -0.5f}, {0.75f, 0.35f}}, 0.1f));
            break;
        case IconKind::Person:
            out.push_back(circle({0.0f, 0.5f}, 0.25f));
            out.push_back(polygon({{-0.5f, -0.8f}, {0.5f, -0.8f}, {0.35f, 0.1f}, {-0.35f, 0.1f}}));
            break;
    }
}

}  // namespace

void rotateShapes(std::vector<Shape>& shapes, float degrees) {
    // A non-finite angle would spread to every point, so such a graphic is left upright. Only
    // points need turning: radius and thickness are lengths.
    if (degrees == 0.0f || !std::isfinite(degrees)) return;
    for (Shape& s : shapes)
        for (glm::vec2& p : s.points) p = turned(p, degrees);
}

std::vector<Shape> VectorGraphic::shapes() const {
    std::vector<Shape> out;
    build(out);
    rotateShapes(out, rotation);
    return out;
}

void Icon::build(std::vector<Shape>& out) const {
    iconShapes(icon, out);
    // Finiteness is tested first because clamp lets a NaN through. Values above 1 are allowed and
    // may reach outside the box.
    float k = std::isfinite(scale) ? std::clamp(scale, 0.0f, 4.0f) : 1.0f;
    // Scales everything in the list, so `out` must hold only this icon's shapes. Radius and
    // thickness shrink with the points to keep proportions: at 0.8 the camera's 0.3 lens becomes
    // 0.24.
    for (Shape& s : out) {
        for (glm::vec2& p : s.points) p *= k;
        s.thickness *= k;
        s.radius *= k;
    }
}

// --- mini-map ----------------------------------------------------------------------------------

void MiniMap::setRoute(std::vector<glm::vec3> points) {
    route_ = std::move(points);
    // Must come before fit(): the half extent is at least 10, so -1 never matches it and the new
    // route is thinned even if its extent equals the old one's.
    simplifiedFor_ = -1.0f;
    fit();
}

void MiniMap::setMarkers(std::vector<Marker> markers) {
    markers_ = std::move(markers);
    fit();
}

void MiniMap::setPlayer(glm::vec3 position, float headingDegrees, bool shown) {
    // The player does not refit the map, so the scale stays steady while driving; toBox() holds a
    // player outside the area at the edge.
    player_ = position;
    heading_ = headingDegrees;
    playerShown_ = shown;
}

void MiniMap::fit() {
    bool any = false;
    glm::vec2 lo(0.0f), hi(0.0f);
    // Drops the height and grows the bounds by one point, skipping non-finite ones. The first
    // point sets both corners, so the world origin is not drawn into the area by accident.
    auto take = [&](glm::vec3 p) {
        glm::vec2 q(p.x, p.z);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
        lo = any ? glm::min(lo, q) : q;
        hi = any ? glm::max(hi, q) : q;
        any = true;
    };
    for (const glm::vec3& p : route_) take(p);
    for (const Marker& m : markers_) take(m.position);
    centre_ = (lo + hi) * 0.5f;
    // One scale serves both axes, so the map is not stretched: x 0..400 and z 100..200 give centre
    // (200, 150) and half extent 200. The floor of 10 keeps toBox() from dividing by zero for a
    // single point or none.
    halfExtent_ = std::max(10.0f, std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f);
    // The markers are set again every frame; the route's points are picked again only when
    // the route or the map's scale changes.
    if (simplifiedFor_ != halfExtent_) simplifyRoute();
}

void MiniMap::simplifyRoute() {
    // The route's waypoints lie a few metres apart; on a map a couple of hundred pixels wide most
    // of them are within a fraction of a pixel of the line through their neighbours. Drawn as a
    // thick smoothed line, each point costs six triangles: only the points that bend the line by
    // more than 0.4 % of the map's half width are kept (Douglas-Peucker), ends always.
    simplifiedFor_ = halfExtent_;
    drawnRoute_.clear();
    if (route_.size() < 3) {
        drawnRoute_ = route_;
        return;
    }
    // In world metres: a half extent of 200 gives 0.8.
    const float tolerance = halfExtent_ * 0.004f;
    std::vector<bool> keep(route_.size(), false);
    keep.front() = keep.back() = true;
    // A work list in place of recursion, so a long route cannot deepen the call stack. The order
    // of spans is irrelevant, as they only set flags in `keep`.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, route_.size() - 1}};
    while (!spans.empty()) {
        auto [a, b] = spans.back();
        spans.pop_back();
        glm::vec2 p(route_[a].x, route_[a].z), q(route_[b].x, route_[b].z);
        glm::vec2 d = q - p;
        float len = glm::length(d);
        // Neighbouring points have nothing between them, so `worst` stays -1 and the span ends
        // there. A split point lies strictly inside its span, so the spans keep shrinking and the
        // loop finishes.
        float worst = -1.0f;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            glm::vec2 r(route_[i].x - p.x, route_[i].z - p.y);
            // Distance to the line is the cross product over its length: from (0, 0) to (10, 0),
            // the point (4, 3) gives 30 / 10 = 3. When the ends coincide, as on a circular route,
            // there is no line and the distance from the start is used.
            float off = len > 1e-6f ? std::abs(d.x * r.y - d.y * r.x) / len : glm::length(r);
            // An inner point with a non-finite x or z counts as lying on the line, so it is never
            // kept.
            if (!std::isfinite(off)) off = 0.0f;
            if (off > worst) {
                worst = off;
                at = i;
            }
        }
        if (worst > tolerance) {
            keep[at] = true;
            spans.push_back({a, at});
            spans.push_back({at, b});
        }
    }
    for (std::size_t i = 0; i < route_.size(); ++i)
        if (keep[i]) drawnRoute_.push_back(route_[i]);
}

glm::vec2 MiniMap::toBox(glm::vec3 world) const {
    // With margin 0.12 and half extent 200, a point 200 m east of the centre lands at 0.88; the
    // clamp below takes hold at about 227 m. Limiting the margin to 0.9 keeps the scale above
    // zero.
    float k = (1.0f - std::clamp(margin, 0.0f, 0.9f)) / halfExtent_;
    glm::vec2 p((world.x - centre_.x) * k, (world.z - centre_.y) * k);
    return glm::clamp(p, glm::vec2(-1.0f), glm::vec2(1.0f));  // a bus off the map stays on its edge
}

void MiniMap::build(std::vector<Shape>& out) const {
    // Route, markers and player are added in that order, so that the player ends up over the rest.
    if (drawnRoute_.size() >= 2) {
        std::vector<glm::vec2> pts;
        pts.reserve(drawnRoute_.size());
        for (const glm::vec3& p : drawnRoute_) pts.push_back(toBox(p));
        out.push_back(line(std::move(pts), 0.06f, routeColor));
    }
    for (const Marker& m : markers_) {
        glm::vec2 c = toBox(m.position);
        if (m.highlighted) out.push_back(ring(c, 0.16f, 0.05f, kWhite));
        if (m.square) out.push_back(box(c.x - 0.09f, c.y - 0.09f, c.x + 0.09f, c.y + 0.09f, m.color));
        else out.push_back(circle(c, 0.1f, m.color));
        if (m.arrow != 0) {
            // Dark on a light marker, white on a dark one.
            float light = 0.3f * m.color.r + 0.59f * m.color.g + 0.11f * m.color.b;
            // Yellow (1, 0.82, 0) weighs about 0.78 and gets dark ink; pure blue weighs 0.11 and
            // gets white.
            Color ink = light > 0.5f ? Color{0.1f, 0.1f, 0.1f, 1.0f} : kWhite;
            // Only the sign of `arrow` counts; a negative one mirrors the triangle vertically.
            float k = m.arrow > 0 ? 1.0f : -1.0f;
            out.push_back(polygon({c + glm::vec2(0.0f, 0.065f * k), c + glm::vec2(0.06f, -0.045f * k),
                                   c + glm::vec2(-0.06f, -0.045f * k)}, ink));
        }
    }
    if (playerShown_) {
        // A long pointer with a notch (two convex halves), so its heading reads at a glance.
        glm::vec2 c = toBox(player_);
        // The notch lies less far back than the wings (-0.03 against -0.08), which makes the whole
        // outline concave; hence one triangle per wing. Each corner is turned before `c` is added,
        // so the pointer spins about the player's spot and not the map's centre.
        const glm::vec2 tip(0.0f, 0.17f), notch(0.0f, -0.03f);
        for (glm::vec2 wing : {glm::vec2(0.085f, -0.08f), glm::vec2(-0.085f, -0.08f)}) {
            Shape s;
            s.kind = Shape::Kind::Polygon;
            s.points = {c + turned(tip, heading_), c + turned(wing, heading_), c + turned(notch, heading_)};
            s.color = playerColor;
            out.push_back(std::move(s));
        }
    }
}

void registerVectorGraphicTypes(TypeRegistry& r) {
    // `tag` only carries the type T and is never dereferenced, so callers pass null. The casts
    // turn pointers to inherited members into pointers to members of T.
    auto common = [](auto& b, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        b.field("color", static_cast<Color T::*>(&Graphic::color))
            .field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget))
            .field("rotation", static_cast<float T::*>(&VectorGraphic::rotation));
    };
    auto icon = r.add<Icon>("Icon");
    common(icon, static_cast<Icon*>(nullptr));
    icon.field("icon", &Icon::icon).field("scale", &Icon::scale).op("SetRotation", &Icon::SetRotation);
    auto map = r.add<MiniMap>("MiniMap");
    common(map, static_cast<MiniMap*>(nullptr));
    // Only the look of the map is registered; route, markers and player come from code through the
    // setters.
    map.field("routeColor", &MiniMap::routeColor)
        .field("playerColor", &MiniMap::playerColor)
        .field("margin", &MiniMap::margin);
}

}  // namespace cl
