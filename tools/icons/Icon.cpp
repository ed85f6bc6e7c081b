/*
 * Draws the icon by working out, for each pixel, how far its centre lies from the edge of each
 * shape. paint turns those distances into coverage and lays the colours over one another from back
 * to front, so the order of its calls decides what hides what. drawIcon then divides the alpha
 * back out and stores bytes. Shapes are given in units of the icon's width, so the same numbers
 * serve all sizes.
 */
#include "Icon.h"

#include <algorithm>
#include <cmath>

namespace cl::icons {

namespace {

struct Vec {
    double x, y;
};

struct Colour {
    double r, g, b;
};

constexpr Colour hex(unsigned v) {
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

// Signed distances in icon units (0..1 across, y down): negative inside.
double box(Vec p, Vec centre, Vec half, double radius) {
    // Adding the radius here and taking it off at the end rounds the corners without moving the
    // straight sides. For the badge (half 0.46, radius 0.18), a point at x 0.96, y 0.5 gives qx
    // 0.18 and qy -0.28, so the result is 0.18 - 0.18 = 0, right on the edge.
    double qx = std::abs(p.x - centre.x) - half.x + radius, qy = std::abs(p.y - centre.y) - half.y + radius;
    double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double circle(Vec p, Vec centre, double radius) { return std::hypot(p.x - centre.x, p.y - centre.y) - radius; }

// The larger distance is negative only inside both shapes, so this cuts one shape to the outline
// of the other.
double both(double a, double b) { return std::max(a, b); }

// Premultiplied colour laid down shape by shape, back to front.
struct Pixel {
    double r = 0, g = 0, b = 0, a = 0;

    void over(Colour c, double coverage) {
        r = c.r * coverage + r * (1 - coverage);
        g = c.g * coverage + g * (1 - coverage);
        b = c.b * coverage + b * (1 - coverage);
        a = coverage + a * (1 - coverage);
    }
};

void paint(Vec p, double pixel, Pixel& out) {
    // An edge through the pixel's centre gives 0.5; half a pixel inside gives 1 and half a pixel
    // outside gives 0. At size 16 that blend is 0.0625 wide.
    auto cover = [pixel](double d) { return std::clamp(0.5 - d / pixel, 0.0, 1.0); };
    auto lerp = [](Colour a, Colour b, double t) {
        return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
    };

    const double badge = box(p, {0.5, 0.5}, {0.46, 0.46}, 0.18);
    out.over(lerp(hex(0x3d8fd6), hex(0xbfe4f8), std::clamp((p.y - 0.04) / 0.7, 0.0, 1.0)), cover(badge));
    // The hills are circles centred below the icon, so just their tops show: this one peaks at
    // 1.18 - 0.58 = 0.6.
    out.over(hex(0x6fbf4a), cover(both(badge, circle(p, {0.22, 1.18}, 0.58))));
    out.over(hex(0x4f9e3a), cover(both(badge, circle(p, {0.92, 1.25}, 0.6))));
    out.over(hex(0x45474d), cover(both(badge, box(p, {0.5, 0.9}, {0.5, 0.075}, 0))));
    out.over(hex(0xe8e8e0), cover(both(badge, box(p, {0.5, 0.9}, {0.5, 0.008}, 0))));

    // The coach, its front to the right.
    const double body = box(p, {0.5, 0.565}, {0.39, 0.195}, 0.07);
    out.over(hex(0x15181d), 0.25 * cover(box(p, {0.5, 0.8}, {0.37, 0.025}, 0.025)));  // its shadow
    out.over(hex(0xf5b21c), cover(body));
    // The stripe is wider than the coach on purpose of the cut: its half width is 0.5 against
    // 0.39, and the body's outline trims its ends.
    out.over(hex(0xffd866), cover(both(body, box(p, {0.5, 0.395}, {0.5, 0.018}, 0))));
    out.over(hex(0xd6402b), cover(both(body, box(p, {0.5, 0.665}, {0.5, 0.028}, 0))));
    const Colour glass = hex(0x24445f);
    for (double x : {0.205, 0.365, 0.525})
        out.over(glass, cover(box(p, {x, 0.485}, {0.065, 0.065}, 0.022)));
    out.over(glass, cover(box(p, {0.69, 0.56}, {0.045, 0.14}, 0.02)));  // the door
    out.over(glass, cover(box(p, {0.825, 0.485}, {0.05, 0.065}, 0.022)));
    out.over(hex(0xfff3b8), cover(circle(p, {0.865, 0.675}, 0.022)));  // a headlight
    // Painted last, so the wheels cover the body's lower edge; they reach down to 0.843, just onto
    // the road, which starts at 0.825.
    for (double x : {0.27, 0.71}) {
        out.over(hex(0x1c1d21), cover(circle(p, {x, 0.755}, 0.088)));
        out.over(hex(0xb9bdc5), cover(circle(p, {x, 0.755}, 0.038)));
    }
}

}  // namespace

std::vector<unsigned char> drawIcon(int size) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
    const double pixel = 1.0 / size;
    auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Pixel px;
            paint({(x + 0.5) * pixel, (y + 0.5) * pixel}, pixel, px);
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            // Undoes the premultiplying: white at half coverage holds 0.5 with alpha 0.5 and comes
            // out as 255 again. An untouched pixel divides by 1 to avoid 0 / 0.
            const double a = px.a > 0 ? px.a : 1;
            out[0] = byte(px.r / a);
            out[1] = byte(px.g / a);
            out[2] = byte(px.b / a);
            out[3] = byte(px.a);
        }
    }
    return rgba;
}

}  // namespace cl::icons
