// Textures as the renderer draws them, and a bus's headlights at dusk.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/Window.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/SpotLight.h"
#include "platform/graphics/Terrain.h"
#include "ReadPixel.h"
#include "support/TempDir.h"

namespace cl {
namespace {

using test::Pixel;
using test::readPixel;

const WindowOptions kWindow{.title = "Coachline", .width = 320, .height = 180, .vsync = false};

// A content folder whose one texture is black and white stripes, eight texels each.
struct StripedContent {
    test::TempDir dir;
    StripedContent() {
        std::filesystem::create_directories(dir / "textures");
        test::writeFile(dir / "build.json", R"({"scenes": []})");
        std::vector<unsigned char> rgba(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if ((x / 8) % 2) std::fill_n(&rgba[(y * 64 + x) * 4], 3, 0);
        std::string error;
        if (!encodePng(rgba, 64, 64, dir / "textures/stripes.png", error)) ADD_FAILURE() << error;
    }
};

// The darkest and lightest of the pixels across the middle row, from x0 to x1.
std::pair<int, int> rowRange(int x0, int x1) {
    int lo = 255, hi = 0;
    for (int x = x0; x <= x1; ++x) {
        Pixel p = readPixel(x, 90);
        lo = std::min(lo, p.g);
        hi = std::max(hi, p.g);
    }
    return {lo, hi};
}

// A window, the striped content and a camera 10 m behind the origin, drawn at quality 2.
class StripedScene : public ::testing::Test {
protected:
    StripedScene() {
        installContent(engine, content.dir.path());
        cam.setPosition({0, 2, -10});
        camera = cam.addComponent<Camera>();
        renderer.setQuality(2);
    }
    // A mid grey wall, emissive for exact colours whatever the light.
    Mesh* greyWall(SceneObject wall) {
        auto* mesh = wall.addComponent<Mesh>();
        mesh->material.color = {0.5f, 0.5f, 0.5f, 1.0f};
        mesh->material.emissive = true;
        return mesh;
    }
    Window window{kWindow};
    Engine engine;
    StripedContent content;
    SceneObject cam = engine.createObject("Camera");
    Camera* camera = nullptr;
    SceneRenderer renderer;
};

TEST_F(StripedScene, StripesShowNearFadeToTheirAverageFarAndAMissingTextureLeavesTheColour) {
    camera->farClip = 2000;
    SceneObject wall = engine.createObject("Wall");
    Mesh* mesh = greyWall(wall);

    struct Case {
        const char* what;
        const char* texture;
        float distance, size, repeats;
        int minLo, maxLo, minHi, maxHi;  // bounds of the darkest and lightest pixel in the row
    } cases[] = {
        // Near: a copy of the texture across the face, its stripes a few pixels wide.
        {"near", "stripes", 10.0f, 3.0f, 1.0f / 3.0f, 0, 40, 215, 255},
        // Far, stripes finer than a pixel: mip-mapped, they blend to grey instead of shimmering.
        {"far", "stripes", 300.0f, 90.0f, 10.0f, 115, 140, 115, 140},
        // Missing: drawn in its own colour.
        {"missing", "nothing-here", 10.0f, 3.0f, 1.0f / 3.0f, 124, 131, 124, 131},
    };
    for (const Case& c : cases) {
        wall.setPosition({0, 2, c.distance});
        mesh->size = glm::vec3(c.size);
        mesh->material.texture.name = c.texture;
        mesh->material.textureScale = glm::vec2(c.repeats);
        renderer.render(engine, 320, 180);
        auto [lo, hi] = rowRange(150, 170);
        EXPECT_GE(lo, c.minLo) << c.what;
        EXPECT_LE(lo, c.maxLo) << c.what;
        EXPECT_GE(hi, c.minHi) << c.what;
        EXPECT_LE(hi, c.maxHi) << c.what;
    }
    // The lowest quality draws flat colours: the near stripes are gone.
    renderer.setQuality(0);
    wall.setPosition({0, 2, 10});
    mesh->size = glm::vec3(3.0f);
    mesh->material.texture.name = "stripes";
    mesh->material.textureScale = glm::vec2(1.0f / 3.0f);
    renderer.render(engine, 320, 180);
    auto [lo, hi] = rowRange(150, 170);
    EXPECT_LE(hi - lo, 3) << "quality 0";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Dark-to-light steps across the middle row, from x0 to x1.
int stripesAcross(int x0, int x1) {
    int steps = 0;
    bool light = readPixel(x0, 90).g > 128;
    for (int x = x0 + 1; x <= x1; ++x) {
        bool now = readPixel(x, 90).g > 128;
        if (now && !light) ++steps;
        light = now;
    }
    return steps;
}

TEST_F(StripedScene, AWiderBoxShowsMoreStripesNotWiderOnes) {
    SceneObject wall = engine.createObject("Wall");
    wall.setPosition({0, 2, 4});
    Mesh* mesh = greyWall(wall);
    mesh->material.texture.name = "stripes";
    mesh->material.textureScale = glm::vec2(0.5f);  // a copy every 2 m: 8 stripes, one each 25 cm
    // Boxes are drawn stretched from one unit cube: the pattern must keep its size in metres.
    mesh->size = {4, 4, 1};
    renderer.render(engine, 320, 180);
    int narrow = stripesAcross(142, 178);
    mesh->size = {8, 4, 1};
    renderer.render(engine, 320, 180);
    int wide = stripesAcross(142, 178);
    EXPECT_GE(narrow, 3);
    EXPECT_NEAR(wide, narrow, 1) << "the same stretch of wall shows as many stripes whatever the box's width";
}

// Merged into a static chunk, a wall's texture coordinates are baked into its vertices: they must
// come out as the shader makes them for a copy drawn on its own, object scale and repeats included.
TEST_F(StripedScene, AMergedWallShowsTheSameStripesAsItDidAlone) {
    SceneObject wall = engine.createObject("Wall");
    wall.setPosition({0, 2, 4});
    wall.setLocalScale({2, 1, 1});
    Mesh* mesh = greyWall(wall);
    mesh->material.texture.name = "stripes";
    mesh->material.textureScale = glm::vec2(0.5f);
    mesh->size = {2, 4, 1};
    // A plain neighbour in the same block: it goes into a chunk of its own, drawn without a lookup.
    SceneObject plain = engine.createObject("Plain");
    plain.setPosition({-4, 2, 4});
    Mesh* plainMesh = greyWall(plain);
    plainMesh->material.color = {0.2f, 0.6f, 0.2f, 1.0f};
    auto row = [] {
        std::vector<Pixel> px;
        for (int x = 0; x < 320; ++x) px.push_back(readPixel(x, 90));
        return px;
    };
    renderer.render(engine, 320, 180);
    const std::vector<Pixel> alone = row();
    mesh->isStatic = plainMesh->isStatic = true;
    renderer.render(engine, 320, 180);  // the first frame finds them
    renderer.render(engine, 320, 180);
    EXPECT_EQ(renderer.stats().mergedDrawn, 2);
    const std::vector<Pixel> merged = row();
    int differ = 0;
    for (int x = 0; x < 320; ++x)
        differ += std::abs(alone[x].r - merged[x].r) + std::abs(alone[x].g - merged[x].g) +
                          std::abs(alone[x].b - merged[x].b) > 6;
    EXPECT_LE(differ, 2);
    EXPECT_GE(stripesAcross(142, 178), 3) << "the stripes show";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StripedScene, TerrainShowsItsLayersPatternOverItsColour) {
    cam.setPosition({0, 6, 0});
    cam.setRotation(glm::vec3(90, 0, 0));  // straight down
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->castShadows = false;
    SceneObject ground = engine.createObject("Terrain");
    ground.setPosition({-50, 0, -50});
    auto* terrain = ground.addComponent<Terrain>();
    terrain->size = {100, 1, 100};
    terrain->heightResolution = 9;
    terrain->setHeights(std::vector<float>(81, 0.0f));
    terrain->layers = {TerrainLayer{"ground", {0.6f, 0.6f, 0.6f, 1.0f}, {}, 4.0f}};
    terrain->layers[0].texture.name = "stripes";
    renderer.render(engine, 320, 180);
    auto [lo, hi] = rowRange(100, 220);
    EXPECT_GT(hi, lo + 60) << "the stripes show";
    EXPECT_GT(hi, 80) << "and the ground is lit, not black";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Headlights, LightTheWallAheadAtDuskAndStayOffByDay) {
    Window window(kWindow);
    Engine engine;
    SceneObject cam = engine.createObject("Camera");
    cam.setPosition({0, 2, -10});
    cam.addComponent<Camera>();
    SceneObject wall = engine.createObject("Wall");
    wall.setPosition({0, 2, 5});
    auto* w = wall.addComponent<Mesh>();
    w->size = {20, 10, 1};
    w->material.color = {0.8f, 0.8f, 0.8f, 1.0f};
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->direction = {0, -1, 0};
    sun->castShadows = false;
    SceneObject bus = engine.createObject("Bus");
    bus.setPosition({0, 2, -5});
    auto* lamp = bus.addComponent<SpotLight>();
    lamp->onBelowSun = 0.6f;
    SceneRenderer renderer;
    renderer.setQuality(2);

    auto wallAt = [&](float sunIntensity, bool lampOn) {
        sun->intensity = sunIntensity;
        lamp->setEnabled(lampOn);
        renderer.render(engine, 320, 180);
        return readPixel(160, 90).r;
    };
    int duskLit = wallAt(0.3f, true), duskDark = wallAt(0.3f, false);
    EXPECT_GT(duskLit, duskDark + 40) << "the beam lights the wall at dusk";
    EXPECT_NEAR(wallAt(1.0f, true), wallAt(1.0f, false), 1) << "by day the lamps stay off";
    // Outside the cone the wall is as dark as without lamps.
    wallAt(0.3f, true);
    int edge = readPixel(5, 90).r;
    wallAt(0.3f, false);
    EXPECT_NEAR(edge, readPixel(5, 90).r, 2);
}

}  // namespace
}  // namespace cl
