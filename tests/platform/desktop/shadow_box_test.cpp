// The sun's shadow box holds the part of the view it is fitted to, and its texels stay put on
// the ground while the camera moves.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/ShadowBox.h"

namespace cl {
namespace {

glm::mat4 viewSlice(glm::vec3 eye, glm::vec3 forward, float reach) {
    glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, reach);
    return proj * glm::lookAtLH(eye, eye + forward, glm::vec3(0, 1, 0));
}

// Where a world point lands in the map, in texels.
glm::vec2 texelOf(const ShadowBox& box, glm::vec3 world, int mapSize) {
    glm::vec4 p = box.viewProj * glm::vec4(world, 1.0f);
    return (glm::vec2(p) * 0.5f + 0.5f) * static_cast<float>(mapSize);
}

TEST(ShadowBox, HoldsTheViewItIsFittedToAndReachesBackTowardTheSun) {
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.6f, -0.6f, 0.5f));
    struct Case {
        glm::vec3 eye, forward;
        float reach;
    };
    const Case cases[] = {
        {{0, 4, -10}, {0, -0.2f, 1}, 45.0f},
        {{120, 30, 50}, {1, -0.8f, 0.3f}, 90.0f},
        {{-40, 2, 300}, {-1, 0, 0}, 45.0f},
    };
    for (const Case& c : cases) {
        glm::mat4 slice = viewSlice(c.eye, c.forward, c.reach);
        ShadowBox box = fitShadowBox(slice, sun, 768, 200.0f);
        glm::mat4 toWorld = glm::inverse(slice);
        // Points all through the view's volume, its corners included, are inside the box.
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
                for (int k = 0; k <= 4; ++k) {
                    glm::vec4 ndc(i / 2.0f - 1.0f, j / 2.0f - 1.0f, k / 2.0f - 1.0f, 1.0f);
                    glm::vec4 w = toWorld * ndc;
                    glm::vec3 world = glm::vec3(w) / w.w;
                    glm::vec4 p = box.viewProj * glm::vec4(world, 1.0f);
                    EXPECT_LE(std::abs(p.x), 1.0001f);
                    EXPECT_LE(std::abs(p.y), 1.0001f);
                    EXPECT_LE(std::abs(p.z), 1.0001f);
                    EXPECT_TRUE(box.touches(world, 0.0f));
                }
        // Something 150 m up toward the sun from the view still casts into it; beyond the box's
        // reach it does not.
        glm::vec3 centre = glm::vec3(toWorld * glm::vec4(0, 0, 0, 1) / (toWorld * glm::vec4(0, 0, 0, 1)).w);
        EXPECT_TRUE(box.touches(centre - sun * 150.0f, 1.0f));
        EXPECT_FALSE(box.touches(centre - sun * 600.0f, 1.0f));
        EXPECT_GT(box.texelMetres, 0.0f);
        EXPECT_LT(box.texelMetres, c.reach * 4.0f / 768.0f) << "the box is about the view's size";
    }
}

// Moved or turned a little, the box moves by whole texels: a point on the ground stays at the
// same place within its texel, so the edges of shadows do not crawl as the bus drives.
TEST(ShadowBox, MovesByWholeTexels) {
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.6f, -0.6f, 0.5f));
    const int size = 768;
    ShadowBox a = fitShadowBox(viewSlice({0, 4, -10}, {0, -0.2f, 1}, 45.0f), sun, size, 200.0f);
    const glm::vec3 ground[] = {{3, 0, 5}, {-20, 0, 30}, {10, 1, 12}};
    for (float step : {0.013f, 0.21f, 1.7f}) {
        SCOPED_TRACE(step);
        ShadowBox b = fitShadowBox(viewSlice({step, 4, -10 + step * 0.5f}, {0, -0.2f, 1}, 45.0f), sun, size, 200.0f);
        ASSERT_FLOAT_EQ(a.texelMetres, b.texelMetres) << "the same size";
        for (glm::vec3 g : ground) {
            glm::vec2 d = texelOf(b, g, size) - texelOf(a, g, size);
            EXPECT_NEAR(d.x, std::round(d.x), 2e-3f);
            EXPECT_NEAR(d.y, std::round(d.y), 2e-3f);
        }
    }
}

}  // namespace
}  // namespace cl
