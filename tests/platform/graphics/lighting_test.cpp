// A level's own light over its scene's, headlights that come on in low daylight, and texture
// coordinates that keep a texture's size on any face.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/SpotLight.h"

namespace cl {
namespace {

TEST(Environment, AShownLevelsOwnLightOutranksTheScenesAndGivesWayWhenHidden) {
    Engine engine;
    SceneObject shared = engine.createObject("Sun");
    auto* daySun = shared.addComponent<SunLight>();
    auto* daySky = shared.addComponent<Sky>();
    auto* dayFog = shared.addComponent<Fog>();
    SceneObject level = engine.createObject("Level");
    SceneObject dusk = engine.createObject("Dusk", level);
    auto* duskSun = dusk.addComponent<SunLight>();
    auto* duskSky = dusk.addComponent<Sky>();
    duskSun->priority = duskSky->priority = 1;  // no fog of its own: the scene's stays

    EXPECT_EQ(activeSun(engine), duskSun);
    EXPECT_EQ(activeSky(engine), duskSky);
    EXPECT_EQ(activeFog(engine), dayFog);
    level.hide();
    EXPECT_EQ(activeSun(engine), daySun);
    EXPECT_EQ(activeSky(engine), daySky);
    level.show();
    duskSun->setEnabled(false);
    EXPECT_EQ(activeSun(engine), daySun);
    // Among equals the first one found still wins, as before priorities.
    SceneObject later = engine.createObject("Later");
    later.addComponent<SunLight>();
    EXPECT_EQ(activeSun(engine), daySun);
}

TEST(SpotLights, HeadlightsAreOnOnlyInLowDaylight) {
    Engine engine;
    auto* lamp = engine.createObject("Bus").addComponent<SpotLight>();
    lamp->onBelowSun = 0.6f;
    SunLight sun;
    struct Case {
        float sunIntensity, lampIntensity, range;
        bool lit;
    } cases[] = {
        {1.0f, 1.5f, 40.0f, false},  // noon
        {0.6f, 1.5f, 40.0f, false},  // just at the threshold
        {0.4f, 1.5f, 40.0f, true},   // dusk
        {0.4f, 0.0f, 40.0f, false},  // a lamp of no strength
        {0.4f, 1.5f, 0.0f, false},   // or no reach
    };
    for (const Case& c : cases) {
        sun.intensity = c.sunIntensity;
        lamp->intensity = c.lampIntensity;
        lamp->range = c.range;
        EXPECT_EQ(lamp->litUnder(&sun), c.lit) << c.sunIntensity << " " << c.lampIntensity << " " << c.range;
    }
    lamp->intensity = 1.5f;
    lamp->range = 40.0f;
    EXPECT_FALSE(lamp->litUnder(nullptr)) << "no sun is full daylight";
}

TEST(Meshes, BoxAndPlaneUvsAreMetresSoATextureKeepsItsSize) {
    Engine engine;
    auto* box = engine.createObject("Wall").addComponent<Mesh>();
    box->shape = MeshShape::Box;
    box->size = {8, 3, 2};
    MeshData d = buildMeshData(*box);
    ASSERT_EQ(d.uvs.size(), d.positions.size());
    // Each face's uvs run from 0 to its own width and height.
    for (std::size_t face = 0; face < 6; ++face) {
        float maxU = 0, maxV = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            maxU = std::max(maxU, d.uvs[face * 4 + k].x);
            maxV = std::max(maxV, d.uvs[face * 4 + k].y);
        }
        glm::vec3 n = d.normals[face * 4];
        if (n.x != 0) {
            EXPECT_EQ(glm::vec2(maxU, maxV), glm::vec2(2, 3)) << "side";
        }
        if (n.z != 0) {
            EXPECT_EQ(glm::vec2(maxU, maxV), glm::vec2(8, 3)) << "front and back";
        }
        if (n.y != 0) {
            EXPECT_EQ(glm::vec2(maxU, maxV), glm::vec2(8, 2)) << "top and bottom";
        }
    }
    // A wall's v grows upwards, so a storey texture stands the right way up.
    for (std::size_t k = 0; k < 4; ++k)
        if (d.normals[k].x > 0) {
            EXPECT_EQ(d.uvs[k].y > 0, d.positions[k].y > 0);
        }
}

}  // namespace
}  // namespace cl
