// The renderer draws what the scene holds, through its main camera.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"

namespace cl {
namespace {

struct Pixel {
    int r, g, b;
};

Pixel readPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

TEST(SceneRenderer, DrawsSkyGroundAndAnObjectInFrontOfTheCamera) {
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    Window window(o);
    Engine engine;

    SceneObject camObj = engine.createObject("Camera");
    camObj.setPosition({0, 2, -10});
    camObj.addComponent<Camera>();
    SceneObject ground = engine.createObject("Ground");
    auto* g = ground.addComponent<Mesh>();
    g->shape = MeshShape::Plane;
    g->size = {200, 1, 200};
    g->material.color = {0.2f, 0.7f, 0.2f, 1.0f};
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

}  // namespace
}  // namespace cl
