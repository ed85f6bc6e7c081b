/*
 * Loads PNG textures by name into mip-mapped GL textures and keeps their ids, and works out the
 * terrain and spot light values that go to the shaders. A lookup goes through a map first; on a
 * miss, load() decodes the file under dir_ and upload() makes the texture with the current
 * filter_. Failures are kept as 0, so a bad name is decoded and logged once until release()
 * empties the maps. Every path that creates, refilters or deletes a texture needs the GL context
 * current.
 */
#include "platform/desktop/TextureCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/content/ContentLibrary.h"
#include "platform/content/PngImage.h"
#include "platform/content/TextureFiles.h"
#include "platform/core/Log.h"
#include "platform/desktop/GlShader.h"
#include "platform/graphics/SpotLight.h"
#include "platform/graphics/Terrain.h"

namespace cl {

// An engine whose content lookup throws gives an empty path instead of passing the exception on.
std::filesystem::path contentDirOf(Engine& engine) {
    try {
        return content(engine).dir();
    } catch (const std::exception&) {
        return {};
    }
}

// The floor of 0.01 keeps the size above zero for code that divides by it; 4 metres stands in when
// no layer has a texture.
float terrainTextureSize(const Terrain& t) {
    for (const TerrainLayer& l : t.layers)
        if (!l.texture.empty()) return l.textureSize > 0.01f ? l.textureSize : 0.01f;
    return 4.0f;
}

glm::vec4 terrainSplat(Terrain& t, int x, int y) {
    glm::vec4 w(0.0f);
    bool any = false;
    for (int l = 0; l < 4 && l < t.alphamapLayers(); ++l) {
        w[l] = t.weight(x, y, l);
        any = any || !t.layers[static_cast<std::size_t>(l)].texture.empty();
    }
    // All zeros tells the terrain without textures apart from an uncovered cell, which gets weight
    // 1 on the first layer below. Otherwise weights are divided by their sum: 1, 1, 0, 0 becomes
    // 0.5, 0.5, 0, 0.
    if (!any) return glm::vec4(0.0f);
    float sum = w.x + w.y + w.z + w.w;
    // A cell no layer covers shows the first layer's pattern rather than none (black).
    return sum > 1e-6f ? w / sum : glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
}

void setHeadlight(const GlProgram& lit, const SpotLight& light) {
    glm::mat4 pose = light.object().localToWorld();
    glm::vec3 dir = glm::vec3(pose[2]);
    // An object scaled to nothing along z has no direction to normalize, which would give NaNs, so
    // it falls back to +z.
    dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
    float half = glm::radians(std::clamp(light.angle, 1.0f, 170.0f) * 0.5f);
    lit.set("uSpotPos", glm::vec3(pose[3]));
    lit.set("uSpotDir", dir);
    lit.set("uSpotColor", glm::vec3(light.color.r, light.color.g, light.color.b) * light.intensity);
    // The cone goes over as cosines: the outer edge, then one over the distance to the cosine at
    // half that angle. For a 60 degree light, edge is cos 30 = 0.866 and middle cos 15 = 0.966, so
    // the factor is about 10. The clamp on the angle keeps middle above edge, so the division is
    // never by zero.
    const float edge = std::cos(half), middle = std::cos(half * 0.5f);
    lit.set("uSpotCone", glm::vec3(edge, 1.0f / (middle - edge), 1.0f / std::max(light.range, 0.01f)));
}

// The lowest level draws flat colours; from the next one up the building fronts have their windows.
bool texturesAtQuality(int quality) { return quality >= 1; }
// A software rasteriser pays for every texel it blends: below the top level a pixel takes the
// nearest texel of the nearest mip level (still mip-mapped, so nothing far away shimmers).
TextureFilter textureFilterAtQuality(int quality) {
    return quality >= 3 ? TextureFilter::Trilinear : TextureFilter::Nearest;
}

namespace {
// Changes whichever texture is bound to GL_TEXTURE_2D, so the caller binds first. Both minifying
// modes read mip levels, which upload() generates.
void applyFilter(TextureFilter f) {
    const bool nearest = f == TextureFilter::Nearest;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
}
}  // namespace

TextureCache::~TextureCache() { release(); }

void TextureCache::release() {
    for (auto* map : {&textures_, &terrains_}) {
        for (auto& [name, tex] : *map)
            if (tex) glDeleteTextures(1, &tex);
        map->clear();
    }
}

void TextureCache::setContentDir(const std::filesystem::path& dir) {
    if (dir == dir_) return;
    // Runs before the new folder is stored because cached ids, and the zeros of failed names,
    // belong to the old one; the same names are then looked up afresh.
    release();
    dir_ = dir;
}

void TextureCache::setFilter(TextureFilter filter) {
    if (filter == filter_) return;
    filter_ = filter;
    // Filtering is stored in each texture object, so those already loaded are changed one by one;
    // later ones pick up filter_ in upload().
    for (auto* map : {&textures_, &terrains_})
        for (auto& [name, tex] : *map) {
            if (!tex) continue;
            glBindTexture(GL_TEXTURE_2D, tex);
            applyFilter(filter);
        }
}

// Takes tightly packed RGBA, four bytes a texel, and leaves the new texture bound.
unsigned TextureCache::upload(int width, int height, const std::vector<unsigned char>& rgba) {
    // Rows go up bottom first: a texture's top row is at the top of a wall, where v is largest.
    std::vector<unsigned char> flipped(rgba.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    applyFilter(filter_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return tex;
}

// The outputs are written only on success. A non-empty why marks the failure, whether the name was
// refused or the file did not decode.
bool TextureCache::load(const std::string& name, int& width, int& height, std::vector<unsigned char>& rgba) {
    auto file = textureFile(dir_, name);
    RgbaImage image;
    std::string why;
    if (!file) why = "is not a texture name";
    else if (!decodePng(*file, image, why)) why = "textures/" + name + ".png " + why;
    if (!why.empty()) {
        log::error(str("texture '", name, "' ", why, "; drawn without it"));
        return false;
    }
    width = image.width;
    height = image.height;
    rgba = std::move(image.pixels);
    return true;
}

unsigned TextureCache::get(const std::string& name) {
    if (name.empty()) return 0;
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        // A failed load is stored as 0 too, so later calls return at once without reading the file
        // again.
        it = textures_.emplace(name, load(name, w, h, rgba) ? upload(w, h, rgba) : 0u).first;
    }
    return it->second;
}

unsigned TextureCache::terrainLayers(const std::vector<TerrainLayer>& layers) {
    std::string key;
    // Empty names still add their newline, so the key records which channel each texture is in:
    // the same two textures in swapped layers make another entry.
    for (std::size_t i = 0; i < layers.size() && i < 4; ++i) key += layers[i].texture.name + '\n';
    auto it = terrains_.find(key);
    if (it != terrains_.end()) return it->second;
    // The first layer that loads sets the size; the others are sampled to it.
    int size = 0;
    std::vector<std::vector<unsigned char>> lum(4);
    std::vector<int> sizes(4, 0);
    for (std::size_t i = 0; i < layers.size() && i < 4; ++i) {
        if (layers[i].texture.empty()) continue;
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        // Only square images are used; a layer skipped here keeps its channel at the grey filled
        // in below.
        if (!load(layers[i].texture.name, w, h, rgba) || w != h || w <= 0) continue;
        lum[i].resize(static_cast<std::size_t>(w) * h);
        // Brightness in integers: the weights 54, 183 and 19 add up to 256, so white stays 255
        // after the shift, and pure green gives 182.
        for (std::size_t p = 0; p < lum[i].size(); ++p)
            lum[i][p] = static_cast<unsigned char>((rgba[p * 4] * 54 + rgba[p * 4 + 1] * 183 + rgba[p * 4 + 2] * 19) >> 8);
        sizes[i] = w;
        if (!size) size = w;
    }
    unsigned tex = 0;
    if (size) {
        // Starting at 128 is what makes channels without a pattern mid grey.
        std::vector<unsigned char> packed(static_cast<std::size_t>(size) * size * 4, 128);
        for (int c = 0; c < 4; ++c) {
            if (lum[c].empty()) continue;
            // Picks the nearest source texel by integer scaling: with size 256 and a layer 512
            // wide, x = 10 reads column 20.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    packed[(static_cast<std::size_t>(y) * size + x) * 4 + c] =
                        lum[c][static_cast<std::size_t>(y * sizes[c] / size) * sizes[c] + x * sizes[c] / size];
        }
        tex = upload(size, size, packed);
    }
    // Stored even when it is 0, so layers that fail are not decoded again on each call.
    terrains_.emplace(key, tex);
    return tex;
}

}  // namespace cl
