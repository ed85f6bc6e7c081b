// What a building hides is left out of the picture, and nothing that shows is: the occlusion
// buffer on its own, then a street drawn with and without it.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/desktop/Occlusion.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"

namespace cl {
namespace {

glm::mat4 boxAt(glm::vec3 centre, glm::vec3 size) { return glm::scale(glm::translate(glm::mat4(1.0f), centre), size); }

struct OcclusionCase {
    const char* name;
    std::vector<glm::mat4> boxes;
    glm::vec3 centre;
    float radius;
    bool hidden;
};

TEST(OcclusionBuffer, HidesOnlyWhatIsWhollyBehindABox) {
    // The eye 1.5 m up at the origin, looking along +z; a wall 40 m wide and 10 high, 20 m ahead.
    const glm::vec3 eye(0.0f, 1.5f, 0.0f);
    const glm::mat4 viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f) *
                               glm::lookAtLH(eye, eye + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    const glm::mat4 wall = boxAt({0, 5, 20}, {40, 10, 1});
    const OcclusionCase cases[] = {
        {"behind the wall", {wall}, {0, 3, 40}, 1.0f, true},
        {"in front of it", {wall}, {0, 3, 10}, 1.0f, false},
        {"touching its face", {wall}, {0, 3, 18.6f}, 1.0f, false},
        {"past its end", {wall}, {32, 3, 30}, 1.0f, false},
        {"peeking past its end", {wall}, {30.5f, 3, 30}, 1.0f, false},
        {"low enough behind it", {wall}, {0, 14, 40}, 1.0f, true},
        {"above it", {wall}, {0, 25, 40}, 1.0f, false},
        {"behind a wall seen from inside another box", {wall, boxAt(eye, {10, 10, 10})}, {0, 3, 40}, 1.0f, true},
        {"behind nothing but the box the eye is in", {boxAt(eye, {10, 10, 10})}, {0, 3, 40}, 1.0f, false},
        // A row of houses along the right of the street, from behind the eye to far ahead: cut at
        // the near plane, it still hides the block behind it.
        {"behind a row that starts behind the eye", {boxAt({5.5f, 5, 0}, {1, 10, 100})}, {12, 3, 20}, 1.0f, true},
        {"reaching through the near plane", {wall}, {0, 1.5f, 0.5f}, 1.0f, false},
        // Two walls meeting edge to edge: the column of pixels at the seam is covered by neither
        // whole, so a small thing behind it counts as seen; a wide one is seen through the seam too.
        {"behind the seam of two walls", {boxAt({-10, 5, 20}, {20, 10, 1}), boxAt({10, 5, 20}, {20, 10, 1})},
         {0, 3, 40}, 1.0f, false},
        {"behind one of two walls", {boxAt({-10, 5, 20}, {20, 10, 1}), boxAt({10, 5, 20}, {20, 10, 1})},
         {-8, 3, 40}, 1.0f, true},
        {"a wall seen edge on", {boxAt({0, 5, 40}, {0.01f, 10, 40})}, {0, 3, 80}, 1.0f, false},
    };
    for (const OcclusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        OcclusionBuffer buffer;
        buffer.begin(viewProj, eye, 16.0f / 9.0f);
        for (const glm::mat4& b : c.boxes) buffer.addBox(b);
        EXPECT_EQ(buffer.hidden(c.centre, glm::vec3(c.radius)), c.hidden);
    }
}

TEST(OcclusionBuffer, CoversAFaceToItsEdgesAtItsFarthestDepth) {
    // A square face head on, 10 m away and filling the middle of the view: its pixels are 1/10
    // (1 / depth), none nearer, and the pixels its edges cross are left uncovered.
    const glm::vec3 eye(0.0f);
    const glm::mat4 viewProj = glm::perspectiveLH_NO(glm::radians(90.0f), 1.0f, 0.1f, 100.0f) *
                               glm::lookAtLH(eye, glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    OcclusionBuffer buffer;
    buffer.begin(viewProj, eye, 1.0f);
    ASSERT_EQ(buffer.width(), OcclusionBuffer::kWidth);
    ASSERT_EQ(buffer.height(), OcclusionBuffer::kWidth);
    buffer.addBox(boxAt({0, 0, 10.5f}, {10, 10, 1}));  // its near face at 10 m spans the middle half
    EXPECT_EQ(buffer.boxes(), 1);
    const int n = OcclusionBuffer::kWidth;
    int covered = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float z = buffer.coverAt(x, y);
            if (z == 0.0f) continue;
            ++covered;
            EXPECT_LE(z, 0.1f + 1e-5f) << x << ", " << y;
            EXPECT_GE(x, n / 4);
            EXPECT_LT(x, 3 * n / 4);
        }
    EXPECT_EQ(covered, (n / 2) * (n / 2));
}

constexpr int kW = 320, kH = 180;

std::vector<unsigned char> picture() {
    std::vector<unsigned char> px(static_cast<std::size_t>(kW) * kH * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// A street: the camera between two rows of static buildings, blocks of houses behind each row
// (static, and a moving car's box among them), and a tower over the right-hand row that shows
// above it.
void street(Engine& engine) {
    SceneObject cam = engine.createObject("Camera");
    cam.setPosition({0, 2, -10});
    cam.addComponent<Camera>();
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->castShadows = true;
    engine.createObject("Sky").addComponent<Sky>();
    auto box = [&](glm::vec3 at, glm::vec3 size, Color c, bool isStatic) {
        SceneObject o = engine.createObject("Box");
        o.setPosition(at);
        auto* m = o.addComponent<Mesh>();
        m->size = size;
        m->material.color = c;
        m->isStatic = isStatic;
    };
    box({0, -0.05f, 40}, {30, 0.1f, 120}, {0.5f, 0.5f, 0.5f, 1}, true);
    for (float side : {-1.0f, 1.0f}) {
        box({side * 8.0f, 6, 40}, {4, 12, 100}, {0.7f, 0.4f, 0.3f, 1}, true);  // the row along the street
        for (int i = 0; i < 8; ++i)                                                // the block behind it
            box({side * 20.0f, 3, 10.0f + 10.0f * static_cast<float>(i)}, {6, 6, 6}, {0.3f, 0.6f, 0.3f, 1}, true);
        box({side * 16.0f, 1, 30}, {2, 1.5f, 4}, {0.2f, 0.2f, 0.8f, 1}, false);
    }
    box({20, 30, 60}, {8, 60, 8}, {0.4f, 0.5f, 0.9f, 1}, true);
}

TEST(SceneRenderer, WhatBuildingsHideIsLeftOutAndThePictureStaysTheSame) {
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    Window window(o);
    for (int quality : {0, 2}) {
        SCOPED_TRACE(quality);
        Engine engine;
        street(engine);
        SceneRenderer all, culled;
        all.setOcclusionCulling(false);
        for (SceneRenderer* r : {&all, &culled}) r->setQuality(quality);
        all.render(engine, kW, kH);
        all.render(engine, kW, kH);
        const std::vector<unsigned char> before = picture();
        culled.render(engine, kW, kH);  // the first frame finds the static meshes
        culled.render(engine, kW, kH);
        const std::vector<unsigned char> after = picture();
        EXPECT_EQ(all.stats().occluded, 0);
        EXPECT_EQ(all.stats().occluders, 0);
        EXPECT_GE(culled.stats().occluders, 3);  // the two rows and the tower, and the houses in the view
        // The sixteen houses and the two cars behind the rows; the tower shows.
        EXPECT_EQ(culled.stats().meshesDrawn, all.stats().meshesDrawn - 18);
        EXPECT_GT(culled.stats().occluded, 0);
        EXPECT_LT(culled.stats().triangles, all.stats().triangles);
        EXPECT_EQ(before, after);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
}  // namespace cl
