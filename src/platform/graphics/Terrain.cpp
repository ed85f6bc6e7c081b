/*
 * Answers and edits a terrain's height grid and its layer weights, the paint of the ground. Both
 * are flat arrays whose right lengths follow from the resolutions and the number of layers, and
 * those can change independently, so the methods have fixUp restore the lengths before they index.
 * Weights are read and written by cell, in blocks or singly, while heights can also be asked for
 * at a world position, blended between samples.
 */
#include "platform/graphics/Terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

void Terrain::fixUp() {
    // The cast comes first so that the product is worked out in size_t, not int.
    std::size_t hn = static_cast<std::size_t>(clampedRes(heightResolution)) * clampedRes(heightResolution);
    if (heights.size() != hn) {
        if (!heights.empty())
            log::warn(str("terrain ", alive() ? object().path() : "", ": ", heights.size(),
                          " heights for a grid of ", hn, "; the rest is flat"));
        heights.resize(hn, 0.0f);
    }
    std::size_t an = static_cast<std::size_t>(alphamapWidth()) * alphamapHeight() * layers.size();
    if (alphamap.size() != an) {
        if (!alphamap.empty())
            log::warn(str("terrain ", alive() ? object().path() : "", ": ", alphamap.size(),
                          " layer weights for ", an, "; the rest is the first layer"));
        // With 3 layers and 7 old weights the loop starts at 6, skips that cell because it already
        // holds an old weight, and sets 9, 12 and so on.
        std::size_t old = alphamap.size();
        alphamap.resize(an, 0.0f);
        // New cells are all first layer, so the ground is never unpainted.
        if (!layers.empty())
            for (std::size_t i = old - old % layers.size(); i < an; i += layers.size())
                if (i >= old) alphamap[i] = 1.0f;
    }
}

SplatMap Terrain::getAlphamaps(int x, int y, int width, int height) {
    fixUp();
    int w = alphamapWidth(), h = alphamapHeight();
    // Both ends are clamped separately: on a map 100 wide, x = 95 with width 10 gives 5 columns,
    // and x = -3 gives 7, starting at map column 0.
    int x0 = std::clamp(x, 0, w), y0 = std::clamp(y, 0, h);
    int x1 = std::clamp(x + std::max(width, 0), 0, w), y1 = std::clamp(y + std::max(height, 0), 0, h);
    if (x0 != x || y0 != y || x1 - x0 != width || y1 - y0 != height)
        log::warn(str("terrain: splat block (", x, ", ", y, ") ", width, "x", height,
                      " reaches outside the ", w, "x", h, " map; cut to the map"));
    SplatMap out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.layers = alphamapLayers();
    out.weights.resize(static_cast<std::size_t>(out.width) * out.height * out.layers);
    for (int yy = 0; yy < out.height; ++yy)
        for (int xx = 0; xx < out.width; ++xx)
            for (int l = 0; l < out.layers; ++l)
                out.at(xx, yy, l) = alphamap[((static_cast<std::size_t>(y0 + yy) * w) + x0 + xx) * out.layers + l];
    return out;
}

bool Terrain::setAlphamaps(int x, int y, const SplatMap& block) {
    fixUp();
    int w = alphamapWidth(), h = alphamapHeight();
    // Negative dimensions count as 0 here, since converting them to size_t would give huge
    // numbers.
    std::size_t need = static_cast<std::size_t>(std::max(block.width, 0)) * std::max(block.height, 0) *
                       std::max(block.layers, 0);
    // Unlike reading, writing is all or nothing: a block that does not fit is refused before any
    // weight changes.
    if (block.layers != alphamapLayers() || block.width < 0 || block.height < 0 || block.weights.size() != need ||
        x < 0 || y < 0 || x + block.width > w || y + block.height > h) {
        log::warn(str("terrain: refused a splat block (", x, ", ", y, ") ", block.width, "x", block.height, "x",
                      block.layers, " for a ", w, "x", h, "x", alphamapLayers(), " map"));
        return false;
    }
    for (int yy = 0; yy < block.height; ++yy)
        for (int xx = 0; xx < block.width; ++xx)
            for (int l = 0; l < block.layers; ++l)
                alphamap[((static_cast<std::size_t>(y + yy) * w) + x + xx) * block.layers + l] = block.at(xx, yy, l);
    return true;
}

float Terrain::weight(int x, int y, int layer) {
    fixUp();
    int w = alphamapWidth(), h = alphamapHeight();
    if (x < 0 || y < 0 || x >= w || y >= h || layer < 0 || layer >= alphamapLayers()) return 0.0f;
    // Rows follow each other and a cell's layers lie together: on a map 4 wide with 3 layers, cell
    // (2, 1), layer 1 is at (1 * 4 + 2) * 3 + 1 = 19.
    return alphamap[((static_cast<std::size_t>(y) * w) + x) * layers.size() + layer];
}

float Terrain::sample(int i, int j) {
    fixUp();
    int n = clampedRes(heightResolution);
    if (i < 0 || j < 0 || i >= n || j >= n) return 0.0f;
    return heights[static_cast<std::size_t>(j) * n + i];
}

// Values are fractions of size.y. A list of the wrong length is cut or padded with 0, and logged
// unless empty.
void Terrain::setHeights(std::vector<float> normalized) {
    heights = std::move(normalized);
    fixUp();
}

float Terrain::heightAt(float worldX, float worldZ) {
    fixUp();
    glm::vec3 origin = alive() ? object().position() : glm::vec3(0.0f);
    int n = clampedRes(heightResolution);
    // Written as !(x > 0) so that a NaN size is caught too.
    if (n < 2 || !(size.x > 0.0f) || !(size.z > 0.0f)) return origin.y + (n ? heights[0] * size.y : 0.0f);
    // n samples span n - 1 cells: with n = 5, size 100 and a point 30 in, fx is 0.3 * 4 = 1.2.
    // Points outside take the height at the edge.
    float fx = std::clamp((worldX - origin.x) / size.x, 0.0f, 1.0f) * (n - 1);
    float fz = std::clamp((worldZ - origin.z) / size.z, 0.0f, 1.0f) * (n - 1);
    // A NaN position passes through clamp, and converting it to int below would be undefined.
    if (!std::isfinite(fx) || !std::isfinite(fz)) return origin.y;
    // At the far edge fx is n - 1; stopping at n - 2 makes tx 1 and keeps sample i + 1 inside the
    // grid.
    int i = std::min(static_cast<int>(fx), n - 2), j = std::min(static_cast<int>(fz), n - 2);
    float tx = fx - i, tz = fz - j;
    float h00 = sample(i, j), h10 = sample(i + 1, j), h01 = sample(i, j + 1), h11 = sample(i + 1, j + 1);
    float h = (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
    return origin.y + h * size.y;
}

Color Terrain::groundColor(int x, int y) {
    Color out{0, 0, 0, 1};
    float total = 0.0f;
    for (int l = 0; l < alphamapLayers(); ++l) {
        float wgt = weight(x, y, l);
        out.r += layers[l].color.r * wgt;
        out.g += layers[l].color.g * wgt;
        out.b += layers[l].color.b * wgt;
        total += wgt;
    }
    // Dividing by the sum allows weights that do not add up to 1. A cell with no weight, or off
    // the map, stays black.
    if (total > 1e-6f) {
        out.r /= total;
        out.g /= total;
        out.b /= total;
    }
    return out;
}

}  // namespace cl
