#include "Textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace cl::textures {
namespace {

struct Rgb {
    double r, g, b;
    Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
};

Rgb grey(double v) { return {v, v, v}; }
Rgb mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

// A fixed hash: the same pictures on every machine and compiler, unlike the standard
// library's distributions.
double hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / static_cast<double>(0x1000000);
}

int wrap(int i, int n) { return ((i % n) + n) % n; }

double smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise over a lattice of period × period cells that wraps at the tile's edge; u, v in 0..1.
double noise(double u, double v, int period, int seed) {
    double x = u * period, y = v * period;
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double tx = smooth(x - ix), ty = smooth(y - iy);
    auto h = [&](int a, int b) { return hash(wrap(a, period), wrap(b, period), seed); };
    double top = h(ix, iy) * (1 - tx) + h(ix + 1, iy) * tx;
    double bottom = h(ix, iy + 1) * (1 - tx) + h(ix + 1, iy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

// Octaves of noise, each twice as fine and half as strong; about 0..1 around 0.5.
double fbm(double u, double v, int period, int octaves, int seed) {
    double sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, period << o, seed + o * 17) * amp;
        weight += amp;
        amp *= 0.5;
    }
    return sum / weight;
}

// Cells round scattered points (wrapping): the distance to the nearest and next nearest point in
// cell widths, and an id of the nearest.
struct Cells {
    double f1, f2;
    int id;
};
Cells cells(double u, double v, int period, int seed) {
    double x = u * period, y = v * period;
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cells c{9, 9, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = ix + dx, cy = iy + dy;
            int wx = wrap(cx, period), wy = wrap(cy, period);
            double px = cx + hash(wx, wy, seed), py = cy + hash(wx, wy, seed + 1);
            double d = std::hypot(px - x, py - y);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = wy * period + wx;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

// Pixel grain: a value per texel, -1..1.
double grain(int x, int y, int seed) { return hash(x, y, seed) * 2 - 1; }

// A window in a wall, in the tile's own units (0..1, y down): a light frame and sill round dark
// glass that catches the sky at its top. `out` is left alone outside the window.
void window(double u, double v, double x0, double x1, double y0, double y1, double frame, Rgb& out) {
    double sill = frame * 1.6;
    if (u > x0 - frame && u < x1 + frame && v > y1 && v < y1 + sill) {
        out = grey(1.55);  // the sill, a little wider than the frame
        return;
    }
    if (u < x0 || u > x1 || v < y0 || v > y1) return;
    double mid = (x0 + x1) / 2;
    bool isFrame = u < x0 + frame || u > x1 - frame || v < y0 + frame || v > y1 - frame ||
                   std::abs(u - mid) < frame * 0.5 || std::abs(v - (y0 + (y1 - y0) * 0.35)) < frame * 0.4;
    if (isFrame) {
        out = grey(1.7);
        return;
    }
    // Glass: dark blue-grey, a band of sky reflection running across it on a slant.
    double t = (v - y0) / (y1 - y0);
    double streak = std::clamp(1 - std::abs((u - x0) / (x1 - x0) - t * 0.8 - 0.1) * 5, 0.0, 1.0);
    out = mix(Rgb{0.32, 0.4, 0.55}, Rgb{0.75, 0.85, 1.0}, 0.55 * (1 - t) * 0.6 + streak * 0.25);
}

using Painter = std::function<Rgb(double u, double v, int x, int y)>;

Rgb asphalt(double u, double v, int x, int y) {
    double patches = (fbm(u, v, 4, 4, 11) - 0.5) * 0.22;
    Cells stones = cells(u, v, 48, 12);
    double chip = stones.f1 < 0.22 ? (hash(stones.id, 0, 13) - 0.4) * 0.35 : 0.0;
    double k = 1.0 + patches + chip + grain(x, y, 14) * 0.07;
    return Rgb{k * 1.01, k, k * 0.99};
}

Rgb dirtBase(double u, double v, int x, int y, int seed) {
    double lumps = (fbm(u, v, 4, 5, seed) - 0.5) * 0.9;
    Cells pebbles = cells(u, v, 20, seed + 3);
    double pebble = pebbles.f1 < 0.18 ? 0.22 * (1 - pebbles.f1 / 0.18) * (0.5 + hash(pebbles.id, 1, seed)) : 0.0;
    double k = 1.0 + lumps + pebble + grain(x, y, seed + 5) * 0.06;
    double warm = (fbm(u, v, 3, 3, seed + 7) - 0.5) * 0.12;
    return Rgb{k + warm, k, k - warm};
}

Rgb dirt(double u, double v, int x, int y) { return dirtBase(u, v, x, y, 21); }

// A dirt road across u (0 one edge, 1 the other) and along v: two wheel ruts, packed smooth and
// darker, and a ragged edge.
Rgb dirtRoad(double u, double v, int x, int y) {
    Rgb base = dirtBase(u, v, x, y, 31);
    double wobble = (noise(0.5, v, 8, 37) - 0.5) * 0.05;
    double rut = 0;
    for (double c : {0.27, 0.73}) rut = std::max(rut, 1 - std::clamp(std::abs(u - c + wobble) / 0.09, 0.0, 1.0));
    double edge = std::clamp((std::min(u, 1 - u) - 0.03 - fbm(0.3, v, 16, 2, 39) * 0.06) / 0.05, 0.0, 1.0);
    Rgb smoothed = mix(base, grey(0.85 + (fbm(u, v, 12, 3, 33) - 0.5) * 0.15), 0.6);
    return mix(base, smoothed, smooth(rut)) * (0.82 + 0.18 * edge);
}

Rgb grass(double u, double v, int x, int y) {
    // Blades: noise stretched upwards, at two sizes.
    double blades = (noise(u, v, 96, 41) - 0.5) * 0.35 + (noise(u * 1.0, v, 48, 42) - 0.5) * 0.2;
    double clumps = (fbm(u, v, 4, 3, 43) - 0.5) * 1.1 + (noise(u, v, 16, 46) - 0.5) * 0.3;
    double dry = std::clamp((fbm(u, v, 3, 3, 44) - 0.55) * 3.0, 0.0, 1.0);
    double k = 1.0 + blades + clumps + grain(x, y, 45) * 0.08;
    Rgb c{k, k, k};
    // Dry patches go yellow, lush ones bluer.
    return mix(c, Rgb{k * 1.22, k * 1.05, k * 0.7}, dry * 0.7);
}

Rgb gravel(double u, double v, int x, int y) {
    Cells s = cells(u, v, 56, 51);
    double edge = std::clamp((s.f2 - s.f1) / 0.18, 0.0, 1.0);
    double tone = 0.82 + hash(s.id, 2, 52) * 0.4;
    double k = (0.6 + 0.4 * edge) * tone + grain(x, y, 53) * 0.07;
    double warm = (hash(s.id, 3, 54) - 0.5) * 0.12;
    return Rgb{k + warm, k, k - warm};
}

// A kerb stone a metre long (the tile), its joint at the tile's edge; granite flecks.
Rgb kerb(double u, double v, int x, int y) {
    double fleck = hash(x, y, 61);
    double k = 1.0 + (fbm(u, v, 8, 3, 62) - 0.5) * 0.16 + (fleck > 0.93 ? 0.3 : fleck < 0.07 ? -0.3 : 0.0);
    double joint = std::min(u, 1 - u);
    if (joint < 0.012) k = 0.55;
    else if (joint < 0.022) k *= 0.85;  // the chamfered edge
    (void)v;
    return grey(k);
}

// Pavement: two by two square slabs a tile, each a little different, dark joints between.
Rgb pavement(double u, double v, int x, int y) {
    int sx = u < 0.5 ? 0 : 1, sy = v < 0.5 ? 0 : 1;
    double ju = std::min(std::fmod(u, 0.5), 0.5 - std::fmod(u, 0.5));
    double jv = std::min(std::fmod(v, 0.5), 0.5 - std::fmod(v, 0.5));
    double joint = std::min(ju, jv);
    double k = 1.0 + (hash(sx, sy, 71) - 0.5) * 0.14 + (fbm(u, v, 6, 4, 72) - 0.5) * 0.14 + grain(x, y, 73) * 0.05;
    if (joint < 0.008) k = 0.62;
    else if (joint < 0.016) k *= 0.9;
    return grey(k);
}

// One storey of wall four metres wide and three high: 32 courses of 16 bricks, a window in the
// middle with a light lintel over it.
Rgb brickFront(double u, double v, int x, int y) {
    int course = y / 8;
    int shift = course % 2 ? 8 : 0;
    int brick = (x + shift) / 16;
    bool mortar = y % 8 == 7 || (x + shift) % 16 == 15;
    double tone = 0.82 + hash(wrap(brick, 16), course, 81) * 0.3;
    Rgb c = mortar ? grey(1.45) : Rgb{tone * 1.03, tone, tone * 0.97} * (1 + grain(x, y, 82) * 0.06);
    if (v > 0.15 && v < 0.2 && u > 0.29 && u < 0.71 && !mortar) c = grey(1.35);  // the lintel
    window(u, v, 0.32, 0.68, 0.2, 0.7, 0.022, c);
    return c;
}

Rgb plasterBase(double u, double v, int x, int y) {
    double k = 1.0 + (fbm(u, v, 8, 5, 91) - 0.5) * 0.12 + grain(x, y, 92) * 0.03;
    // Weathering: a little darker low down, where the rain splashes.
    k *= 1.0 - 0.05 * std::clamp((v - 0.85) / 0.15, 0.0, 1.0);
    return grey(k);
}

Rgb plaster(double u, double v, int x, int y) { return plasterBase(u, v, x, y); }

// A storey of plastered flats: a window with a light surround and a band at the floor line.
Rgb plasterFront(double u, double v, int x, int y) {
    Rgb c = plasterBase(u, v, x, y);
    if (v > 0.955) c = grey(1.2);
    if (u > 0.3 && u < 0.7 && v > 0.18 && v < 0.74) c = grey(1.3);
    window(u, v, 0.33, 0.67, 0.21, 0.7, 0.02, c);
    return c;
}

// An office's glass wall, a storey a tile: two panes between light mullions over a spandrel.
Rgb officeFront(double u, double v, int x, int y) {
    double pane = std::fmod(u * 2, 1.0);
    if (pane < 0.03 || pane > 0.97) return grey(1.45);
    if (v > 0.78) return grey(1.0 + (fbm(u, v, 8, 3, 101) - 0.5) * 0.08 + grain(x, y, 102) * 0.02);
    if (v > 0.75 || v < 0.03) return grey(1.45);
    double t = v / 0.75;
    double streak = std::clamp(1 - std::abs(pane - t * 0.9) * 4, 0.0, 1.0);
    double sky = 0.25 * (1 - t) + streak * 0.3 + (noise(u, v, 4, 103) - 0.5) * 0.1;
    return mix(Rgb{0.45, 0.55, 0.75}, Rgb{1.1, 1.2, 1.35}, std::clamp(sky, 0.0, 1.0));
}

struct Entry {
    const char* name;
    Painter paint;
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"asphalt", asphalt},          {"dirt", dirt},         {"dirt-road", dirtRoad},
        {"grass", grass},              {"gravel", gravel},     {"kerb", kerb},
        {"pavement", pavement},        {"plaster", plaster},   {"front-brick", brickFront},
        {"front-plaster", plasterFront}, {"front-office", officeFront},
    };
    return all;
}

unsigned char toByte(double v) { return static_cast<unsigned char>(std::clamp(std::lround(v * 128.0), 0L, 255L)); }

}  // namespace

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.emplace_back(e.name);
    return out;
}

Texture paint(const std::string& name) {
    Texture t;
    t.name = name;
    auto it = std::find_if(entries().begin(), entries().end(), [&](const Entry& e) { return name == e.name; });
    if (it == entries().end()) {
        t.size = 0;
        return t;
    }
    const int n = t.size;
    t.rgba.resize(static_cast<std::size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Rgb c = it->paint((x + 0.5) / n, (y + 0.5) / n, x, y);
            unsigned char* p = &t.rgba[(static_cast<std::size_t>(y) * n + x) * 4];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = 255;
        }
    return t;
}

}  // namespace cl::textures
