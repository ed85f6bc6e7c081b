// The renderer draws what the scene holds, through its main camera.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Terrain.h"
#include "ReadPixel.h"

namespace cl {
namespace {

using test::Pixel;
using test::readPixel;

// A small window to draw into and read back.
WindowOptions smallWindow() {
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    return o;
}

// A flat ground of this colour, 200 m square, at y = 0.
void groundPlane(Engine& engine, Color color) {
    auto* g = engine.createObject("Ground").addComponent<Mesh>();
    g->shape = MeshShape::Plane;
    g->size = {200, 1, 200};
    g->material.color = color;
}

// Red + green + blue of the small window's pixel where a world point is seen.
int brightnessAt(const Camera& cam, glm::vec3 world) {
    Camera::ScreenPoint p = cam.project(world, 320.0f / 180.0f);
    Pixel px = readPixel(static_cast<int>((p.ndc.x * 0.5f + 0.5f) * 320.0f),
                         static_cast<int>((p.ndc.y * 0.5f + 0.5f) * 180.0f));
    return px.r + px.g + px.b;
}

TEST(SceneRenderer, DrawsSkyGroundAndAnObjectInFrontOfTheCamera) {
    Window window(smallWindow());
    Engine engine;

    SceneObject camObj = engine.createObject("Camera");
    camObj.setPosition({0, 2, -10});
    camObj.addComponent<Camera>();
    groundPlane(engine, {0.2f, 0.7f, 0.2f, 1.0f});
    SceneObject bus = engine.createObject("Bus");
    bus.setPosition({0, 2, 0});
    auto* b = bus.addComponent<Mesh>();
    b->size = {3, 3, 3};
    b->material.color = {1.0f, 0.8f, 0.0f, 1.0f};
    b->material.emissive = true;  // exact colour, whatever the light
    SceneObject behind = engine.createObject("Behind the camera");
    behind.setPosition({0, 2, -40});
    behind.addComponent<Mesh>();
    engine.createObject("Sun").addComponent<SunLight>();
    engine.createObject("Sky").addComponent<Sky>();

    SceneRenderer renderer;
    renderer.render(engine, 320, 180);
    Pixel centre = readPixel(160, 90);
    EXPECT_NEAR(centre.r, 255, 3);
    EXPECT_NEAR(centre.g, 204, 3);
    EXPECT_NEAR(centre.b, 0, 3);
    Pixel top = readPixel(160, 175);
    EXPECT_GT(top.b, top.r) << "sky above";
    Pixel bottom = readPixel(160, 5);
    EXPECT_GT(bottom.g, bottom.r) << "grass below";
    EXPECT_GT(bottom.g, bottom.b);
    EXPECT_EQ(renderer.stats().meshesCulled, 1) << "the box behind the camera is not drawn";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Hidden objects are not drawn.
    bus.hide();
    renderer.render(engine, 320, 180);
    Pixel after = readPixel(160, 90);
    EXPECT_FALSE(after.r > 250 && after.g > 200 && after.b < 5);
}

struct SideCase {
    const char* name;
    float yaw;  // of the camera, degrees about +y
};

// The scene is left-handed: whatever lies along the camera's +x is on the right of the screen,
// boxes seen from outside are drawn (not culled away), and the camera's own projection says
// where a point lands exactly as the pixels do.
TEST(SceneRenderer, TheCamerasRightIsTheScreensRight) {
    Window window(smallWindow());
    const SideCase cases[] = {{"looking along +z", 0.0f}, {"turned to look along +x", 90.0f},
                              {"turned round", 180.0f}};
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        SceneObject camObj = engine.createObject("Camera");
        camObj.setRotation(glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0)));
        auto* cam = camObj.addComponent<Camera>();
        auto marker = [&](const char* name, float side, Color col) {
            SceneObject m = engine.createObject(name);
            m.setPosition(camObj.forward() * 20.0f + camObj.right() * side);
            auto* mesh = m.addComponent<Mesh>();
            mesh->size = {3, 3, 3};
            mesh->material.color = col;
            mesh->material.emissive = true;
            return m;
        };
        SceneObject red = marker("Right", 6.0f, {1, 0, 0, 1});
        marker("Left", -6.0f, {0, 0, 1, 1});
        SceneRenderer renderer;
        renderer.render(engine, 320, 180);
        Camera::ScreenPoint p = cam->project(red.position(), 320.0f / 180.0f);
        ASSERT_TRUE(p.inFront);
        EXPECT_GT(p.ndc.x, 0.2f);
        int px = static_cast<int>((p.ndc.x * 0.5f + 0.5f) * 320.0f);
        Pixel atMarker = readPixel(px, 90);
        EXPECT_GT(atMarker.r, 240) << "the red box is where the camera says, on the right";
        EXPECT_LT(atMarker.b, 15);
        Pixel mirror = readPixel(320 - px, 90);
        EXPECT_GT(mirror.b, 240) << "the blue box on the left";
        EXPECT_LT(mirror.r, 15);
    }
}

// The sky's colours lie where they belong: the sun's disc where the sun is, whichever way the
// camera faces; the top colour high up, the ground colour below the horizon.
TEST(SceneRenderer, TheSkyShowsTheSunWhereItIsAndItsColoursAboveAndBelowTheHorizon) {
    Window window(smallWindow());
    Engine engine;
    SceneObject camObj = engine.createObject("Camera");
    auto* cam = camObj.addComponent<Camera>();
    auto* sky = engine.createObject("Sky").addComponent<Sky>();
    sky->topColor = {0, 0, 1, 1};
    sky->horizonColor = {0.5f, 0.5f, 0.5f, 1};
    sky->groundColor = {0, 1, 0, 1};
    sky->sunSize = 0.5f;
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->color = {1, 0, 0, 1};
    SceneRenderer renderer;
    const glm::vec3 towardSun[] = {{0.3f, 0.4f, 0.87f}, {-0.9f, 0.2f, -0.4f}, {0.0f, 0.7f, -0.7f}};
    for (glm::vec3 to : towardSun) {
        SCOPED_TRACE(to.x);
        sun->direction = -to;
        glm::vec3 d = glm::normalize(to);
        camObj.setRotation(glm::quatLookAtLH(d, glm::vec3(0, 1, 0)));
        renderer.render(engine, 320, 180);
        Camera::ScreenPoint p = cam->project(camObj.position() + d * 100.0f, 320.0f / 180.0f);
        ASSERT_TRUE(p.inFront);
        Pixel disc = readPixel(static_cast<int>((p.ndc.x * 0.5f + 0.5f) * 320.0f),
                               static_cast<int>((p.ndc.y * 0.5f + 0.5f) * 180.0f));
        EXPECT_GT(disc.r, 200) << "the sun's red";
        EXPECT_LT(disc.g, 60);
        // Aside from the sun, no red.
        camObj.setRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(-d.x, 0.05f, -d.z)), glm::vec3(0, 1, 0)));
        renderer.render(engine, 320, 180);
        Pixel away = readPixel(160, 90);
        EXPECT_LT(std::abs(away.r - away.b), 80) << "no sun this way";
    }
    camObj.setRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0, 1, 0.01f)), glm::vec3(0, 0, 1)));
    renderer.render(engine, 320, 180);
    Pixel up = readPixel(160, 90);
    EXPECT_GT(up.b, 200);
    EXPECT_LT(up.g, 40);
    camObj.setRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0, -1, 0.01f)), glm::vec3(0, 0, 1)));
    renderer.render(engine, 320, 180);
    Pixel down = readPixel(160, 90);
    EXPECT_GT(down.g, 200);
    EXPECT_LT(down.b, 40);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Seen from straight above with the sun low in the +x sky, a box's shadow lies on the ground on
// its -x side: the left of the screen.
TEST(SceneRenderer, TheSunCastsShadowsAwayFromItself) {
    Window window(smallWindow());
    Engine engine;
    SceneObject camObj = engine.createObject("Camera");
    camObj.setPosition({0, 30, 0});
    camObj.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));  // looking down, +x right
    auto* cam = camObj.addComponent<Camera>();
    groundPlane(engine, {0.8f, 0.8f, 0.8f, 1.0f});
    SceneObject box = engine.createObject("Box");
    box.setPosition({0, 4, 0});
    box.addComponent<Mesh>()->size = {2, 2, 2};
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->direction = glm::normalize(glm::vec3(-1, -1, 0));
    sun->castShadows = true;
    SceneRenderer renderer;
    renderer.setQuality(2);
    renderer.render(engine, 320, 180);
    auto brightness = [&](glm::vec3 world) { return brightnessAt(*cam, world); };
    int shadowSide = brightness({-4, 0, 0}), sunSide = brightness({4, 0, 0});
    EXPECT_LT(shadowSide + 60, sunSide) << "shadow " << shadowSide << ", lit " << sunSide;
}

// Only meshes inside the sun's box, that cast and are opaque, go into the shadow map; one above
// and behind the camera whose shadow falls into the view still casts. Below quality 2 there is
// no map at all.
TEST(SceneRenderer, TheShadowMapTakesOnlyCastersInsideTheSunsBox) {
    Window window(smallWindow());
    Engine engine;
    SceneObject camObj = engine.createObject("Camera");
    camObj.setPosition({0, 2, -10});
    camObj.addComponent<Camera>()->farClip = 2000.0f;
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->castShadows = true;
    sun->direction = {0, -1, 1};  // down and forward, 45 degrees
    auto box = [&](const char* name, glm::vec3 at) {
        SceneObject b = engine.createObject(name);
        b.setPosition(at);
        return b.addComponent<Mesh>();
    };
    box("Near", {0, 1, 10});
    box("Above, behind", {0, 12, -14});  // its shadow falls 8 m in front of the camera
    box("Far ahead", {0, 1, 900});
    box("Far aside", {400, 1, 30});
    box("No shadow", {3, 1, 10})->castShadows = false;
    box("Glass", {-3, 1, 10})->material.color.a = 0.5f;

    SceneRenderer renderer;
    renderer.setQuality(2);
    renderer.render(engine, 320, 180);
    EXPECT_EQ(renderer.stats().shadowCasters, 2) << "the near box and the one above and behind";
    EXPECT_EQ(renderer.stats().shadowMapSize, shadowSettingsFor(2).mapSize);
    renderer.setQuality(3);
    renderer.render(engine, 320, 180);
    EXPECT_EQ(renderer.stats().shadowMapSize, shadowSettingsFor(3).mapSize);
    EXPECT_GT(shadowSettingsFor(3).mapSize, shadowSettingsFor(2).mapSize);
    renderer.setQuality(1);
    renderer.render(engine, 320, 180);
    EXPECT_EQ(renderer.stats().shadowCasters, 0);
    EXPECT_EQ(renderer.stats().shadowMapSize, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A box on the ground, the sun high in the +x, -z sky: each face of it is one even colour (no
// shadow acne on the faces the sun lights, nor on the one turned from it), and its shadow on the
// ground starts right at its foot (no gap between a thing and its shadow).
TEST(SceneRenderer, ShadowsHaveNoAcneAndMeetWhatCastsThem) {
    Window window(smallWindow());
    Engine engine;
    SceneObject camObj = engine.createObject("Camera");
    camObj.setPosition({9, 7, 12});
    camObj.setRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0, 1.5f, 0) - glm::vec3(9, 7, 12)), glm::vec3(0, 1, 0)));
    auto* cam = camObj.addComponent<Camera>();
    groundPlane(engine, {0.8f, 0.8f, 0.8f, 1.0f});
    SceneObject box = engine.createObject("Box");
    box.setPosition({0, 2, 0});
    auto* mesh = box.addComponent<Mesh>();
    mesh->size = {4, 4, 4};
    mesh->material.color = {0.7f, 0.6f, 0.5f, 1.0f};
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->direction = glm::normalize(glm::vec3(-1.0f, -1.5f, 0.6f));
    sun->castShadows = true;
    SceneRenderer renderer;
    renderer.setQuality(2);
    renderer.render(engine, 320, 180);
    auto at = [&](glm::vec3 world) { return brightnessAt(*cam, world); };
    // Points over a face's inner part, from its centre and two half sides.
    auto spread = [&](glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
        int lo = 1000, hi = 0;
        for (int i = -3; i <= 3; ++i)
            for (int j = -3; j <= 3; ++j) {
                int b = at(centre + u * (i / 4.0f) + v * (j / 4.0f));
                lo = std::min(lo, b);
                hi = std::max(hi, b);
            }
        return std::pair{lo, hi};
    };
    struct Face {
        const char* name;
        glm::vec3 centre, u, v;
    };
    const Face faces[] = {
        {"top, lit", {0, 4, 0}, {2, 0, 0}, {0, 0, 2}},
        {"+x side, lit", {2, 2, 0}, {0, 2, 0}, {0, 0, 2}},
        {"+z side, turned from the sun", {0, 2, 2}, {2, 0, 0}, {0, 2, 0}},
    };
    for (const Face& f : faces) {
        auto [lo, hi] = spread(f.centre, f.u, f.v);
        EXPECT_LE(hi - lo, 6) << f.name << ": " << lo << " to " << hi;
    }
    int foot = at({0, 0, 2.15f}), inShadow = at({-1.0f, 0, 2.8f}), lit = at({0, 0, 7.0f});
    EXPECT_LT(inShadow + 60, lit);
    // 15 cm from the wall, a texel or two of the map: the filtered edge may soften it, no more.
    EXPECT_LT(foot, (inShadow + lit) / 2) << "the shadow reaches the box's foot: " << foot << " in shadow " << inShadow
                                          << ", lit " << lit;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Past a linear fog's end a mesh is all fog: it is not drawn. One that reaches back into the fog
// is, and so is everything when the fog is not linear.
TEST(SceneRenderer, MeshesWhollyPastTheFogsEndAreNotDrawn) {
    Window window(smallWindow());
    Engine engine;
    SceneObject camObj = engine.createObject("Camera");
    camObj.addComponent<Camera>()->farClip = 2000.0f;
    auto* fog = engine.createObject("Fog").addComponent<Fog>();
    fog->mode = FogMode::Linear;
    fog->start = 50.0f;
    fog->end = 300.0f;
    auto box = [&](const char* name, float z, float size) {
        SceneObject b = engine.createObject(name);
        b.setPosition({0, 0, z});
        b.addComponent<Mesh>()->size = glm::vec3(size);
    };
    box("Inside", 250.0f, 1.0f);
    box("Reaching back", 320.0f, 60.0f);
    box("Past it", 400.0f, 1.0f);
    SceneRenderer renderer;
    renderer.setQuality(1);
    renderer.render(engine, 320, 180);
    EXPECT_EQ(renderer.stats().meshesDrawn, 2);
    EXPECT_EQ(renderer.stats().meshesCulled, 1);
    fog->mode = FogMode::Exponential;
    renderer.render(engine, 320, 180);
    EXPECT_EQ(renderer.stats().meshesDrawn, 3);
}

// Each quality level draws what its row of the table holds: shadows, multisampling (when the
// context offers it), the draw distance with the fog pulled in to it, and the terrain's grid.
TEST(SceneRenderer, EachQualityLevelDrawsWhatItsRowHolds) {
    Window window(smallWindow());
    GLint offered = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &offered);
    Engine engine;
    SceneObject camObj = engine.createObject("Camera");
    camObj.setPosition({0, 20, -10});
    camObj.addComponent<Camera>()->farClip = 900.0f;
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->castShadows = true;
    auto* fog = engine.createObject("Fog").addComponent<Fog>();
    fog->mode = FogMode::Linear;
    fog->start = 150.0f;
    fog->end = 650.0f;
    SceneObject ground = engine.createObject("Terrain");
    ground.setPosition({-200, 0, -50});
    auto* terrain = ground.addComponent<Terrain>();
    terrain->size = {400, 10, 400};
    terrain->heightResolution = 33;
    std::vector<float> heights(33 * 33);
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = 0.5f + 0.5f * std::sin(static_cast<float>(i) * 0.3f);
    terrain->setHeights(heights);
    SceneObject far = engine.createObject("At 500 m");
    far.setPosition({0, 5, 490});
    far.addComponent<Mesh>()->size = {4, 4, 4};

    struct Row {
        int quality;
        float drawDistance, fogEnd;
        bool shadows, multisampled, farBoxDrawn;
        int terrainTriangles;
    };
    const Row rows[] = {
        {0, 405.0f, 405.0f, false, false, false, 16 * 16 * 2},
        {1, 630.0f, 630.0f, false, false, true, 32 * 32 * 2},
        {2, 900.0f, 650.0f, true, false, true, 32 * 32 * 2},
        {3, 900.0f, 650.0f, true, offered >= 2, true, 64 * 64 * 2},
    };
    SceneRenderer renderer;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.quality);
        renderer.setQuality(r.quality);
        renderer.render(engine, 320, 180);
        const RenderStats& st = renderer.stats();
        EXPECT_NEAR(st.drawDistance, r.drawDistance, 0.01f);
        EXPECT_NEAR(st.fogEnd, r.fogEnd, 0.01f);
        EXPECT_EQ(st.shadowMapSize > 0, r.shadows);
        EXPECT_EQ(st.msaaSamples >= 2, r.multisampled);
        EXPECT_LE(st.msaaSamples, std::max(0, static_cast<int>(offered)));
        EXPECT_EQ(st.terrainTriangles, r.terrainTriangles);
        EXPECT_EQ(st.meshesDrawn, r.farBoxDrawn ? 2 : 1) << "the terrain, and the box 500 m out if in reach";
        // Whatever the level, the picture reaches the window: sky at the top, not the clear colour.
        Pixel top = readPixel(160, 175);
        EXPECT_GT(top.b, top.r);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Dropping to a lower quality (the frame governor does) lets go of the multisampled picture
// and the shadow map it no longer draws: at 1280x720 those of quality 3 are nearly 40 MB.
TEST(SceneRenderer, ALowerQualityLetsGoOfWhatItDoesNotDraw) {
    Window window(smallWindow());
    GLint offered = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &offered);
    Engine engine;
    engine.createObject("Camera").addComponent<Camera>();
    engine.createObject("Sun").addComponent<SunLight>()->castShadows = true;
    engine.createObject("Box").addComponent<Mesh>()->size = {4, 4, 4};
    SceneRenderer renderer;
    const int samples = std::min(qualitySettingsFor(3).msaaSamples, static_cast<int>(offered));
    const struct {
        int quality;
        std::pair<int, int> held;
    } steps[] = {{3, {samples >= 2 ? samples : 0, shadowSettingsFor(3).mapSize}},
                 {2, {0, shadowSettingsFor(2).mapSize}},
                 {1, {0, 0}},
                 {3, {samples >= 2 ? samples : 0, shadowSettingsFor(3).mapSize}}};
    for (const auto& step : steps) {
        renderer.setQuality(step.quality);
        renderer.render(engine, 320, 180);
        EXPECT_EQ(renderer.heldBuffers(), step.held) << "quality " << step.quality;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Drawing stopped short of the fog pulls an exponential fog in too; a fog already thick enough,
// or a draw distance past it, is left as the scene set it.
TEST(SceneRenderer, FogIsPulledInToTheDrawDistanceOnlyWhenItReachesFarther) {
    Fog linear;
    linear.mode = FogMode::Linear;
    linear.start = 100.0f;
    linear.end = 600.0f;
    FogDrawn near = fogFor(linear, 300.0f);
    EXPECT_FLOAT_EQ(near.end, 300.0f);
    EXPECT_FLOAT_EQ(near.start, 50.0f) << "the start comes in by as much";
    EXPECT_FLOAT_EQ(fogFor(linear, 900.0f).end, 600.0f);
    Fog exp;
    exp.mode = FogMode::Exponential;
    exp.density = 0.001f;
    EXPECT_NEAR(1.0f - std::exp(-fogFor(exp, 300.0f).density * 300.0f), 0.95f, 0.01f);
    exp.density = 0.05f;
    EXPECT_FLOAT_EQ(fogFor(exp, 300.0f).density, 0.05f);
}

}  // namespace
}  // namespace cl
