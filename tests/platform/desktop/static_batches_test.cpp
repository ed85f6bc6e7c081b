// Meshes marked static are merged into chunks, but only when nothing above them moves them, and
// a merged part still hides, shows, changes colour and goes away as an ordinary mesh does.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/anim/Timeline.h"
#include "platform/core/Engine.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"
#include "platform/physics/RigidBody.h"
#include "ReadPixel.h"

namespace cl {
namespace {

using test::Pixel;
using test::readPixel;

// The window, each render call and the pixel reads share this size, so the picture buffer matches
// the frame and the middle pixel read is (160, 90).
constexpr int kW = 320, kH = 180;

WindowOptions smallWindow() {
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    return o;
}

// A behaviour with a per-frame step: it could move its object any frame.
class Spinner : public Behaviour {
    CL_COMPONENT(Spinner)
public:
    void update() override {}
};

// A camera 10 m back looking along +z at a lit street of static parts: kerbs, slabs and walls of
// several shapes, a lamp's emissive head, some of them casting shadows.
void street(Engine& engine, bool marked) {
    SceneObject cam = engine.createObject("Camera");
    cam.setPosition({0, 3, -10});
    cam.addComponent<Camera>();
    auto* sun = engine.createObject("Sun").addComponent<SunLight>();
    sun->castShadows = true;
    engine.createObject("Sky").addComponent<Sky>();
    // A parent with no components, so nothing above the parts bars them from merging.
    SceneObject town = engine.createObject("Town");
    auto part = [&](glm::vec3 at, glm::vec3 size, Color c, MeshShape shape, bool emissive, bool casts) {
        SceneObject o = engine.createObject("Part", town);
        o.setPosition(at);
        // The turn depends on x, so parts differ in rotation: x = -7.5 gives -52.5 degrees and the
        // slab at x = 0 stays straight. Merging has to carry each part's own rotation into the
        // shared vertices.
        o.setRotation(glm::angleAxis(glm::radians(at.x * 7.0f), glm::vec3(0, 1, 0)));
        auto* m = o.addComponent<Mesh>();
        m->shape = shape;
        m->size = size;
        m->material.color = c;
        m->material.emissive = emissive;
        m->castShadows = casts;
        m->isStatic = marked;
    };
    part({0, -0.05f, 20}, {40, 0.1f, 60}, {0.6f, 0.6f, 0.55f, 1}, MeshShape::Box, false, false);
    for (int i = 0; i < 6; ++i) {
        // Runs from -7.5 to 7.5 in steps of 3, which centres the row on the camera's x.
        float x = static_cast<float>(i) * 3.0f - 7.5f;
        // Walls with an even `i` cast shadows and the others don't, so both kinds stand in the
        // same street.
        part({x, 1.5f, 8.0f + static_cast<float>(i)}, {2, 3, 2}, {0.8f, 0.3f + 0.1f * static_cast<float>(i), 0.2f, 1},
             MeshShape::Box, false, i % 2 == 0);
        part({x, 3.5f, 8.0f + static_cast<float>(i)}, {1, 0.4f, 1}, {1.0f, 0.95f, 0.7f, 1}, MeshShape::Box, true, true);
        part({x, 0.01f, 4.0f}, {1.5f, 1, 1.5f}, {0.2f, 0.2f, 0.7f, 1}, MeshShape::Plane, false, false);
    }
}

// Reads the back buffer, so it has to be called after a render and before the next one draws over
// it. A row is 320 * 4 = 1280 bytes, a multiple of GL's default row alignment of 4, so the rows
// lie in the vector without padding.
std::vector<unsigned char> picture() {
    std::vector<unsigned char> px(static_cast<std::size_t>(kW) * kH * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST(StaticBatches, AMergedStreetLooksAsItDidPartByPart) {
    // Declared ahead of the renderers, so it is destroyed after them and its GL context is there
    // for their whole life.
    Window window(smallWindow());
    for (int quality : {1, 2}) {
        SCOPED_TRACE(quality);
        Engine plain, merged;
        street(plain, false);
        street(merged, true);
        SceneRenderer a, b;
        a.setQuality(quality);
        b.setQuality(quality);
        a.render(plain, kW, kH);
        // Copied out now because the merged street is drawn into the same window next.
        std::vector<unsigned char> before = picture();
        b.render(merged, kW, kH);  // the first frame finds them
        b.render(merged, kW, kH);
        std::vector<unsigned char> after = picture();
        // All 19 parts that `street` makes: 1 slab + 6 * 3.
        EXPECT_EQ(b.stats().mergedDrawn, 19);
        EXPECT_EQ(a.stats().mergedDrawn, 0);
        // A merged part still counts as a drawn mesh, so the totals agree however the parts were
        // drawn.
        EXPECT_EQ(b.stats().meshesDrawn, a.stats().meshesDrawn);
        // The same pixels but for a few along edges, where world-space vertices round otherwise.
        int differ = 0;
        for (std::size_t i = 0; i < before.size(); i += 4) {
            int d = std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) +
                    std::abs(before[i + 2] - after[i + 2]);
            // `d` sums the red, green and blue differences and leaves alpha out. A pixel off by 2
            // in each channel gives 6 and still passes.
            if (d > 6) ++differ;
        }
        // 320 * 180 / 200 allows fewer than 288 differing pixels out of 57600.
        EXPECT_LT(differ, kW * kH / 200) << differ << " pixels differ";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

struct MergeCase {
    const char* name;
    // Gets the parent as well as the mesh, since some cases bar merging by what sits above the
    // mesh and others by the mesh itself.
    std::function<void(SceneObject parent, Mesh& mesh)> setUp;
    bool merged;
};

TEST(StaticBatches, OnlyAStaticMeshThatNothingMovesIsMerged) {
    Window window(smallWindow());
    // Each case after the first changes one thing from the mergeable setup, so a failure points at
    // a single rule. The cinematic has `playOnShown` off: a timeline that isn't set to play by
    // itself still bars merging.
    const MergeCase cases[] = {
        {"marked, under a plain parent", [](SceneObject, Mesh&) {}, true},
        {"not marked", [](SceneObject, Mesh& m) { m.isStatic = false; }, false},
        {"under a behaviour with a frame step", [](SceneObject p, Mesh&) { p.addComponent<Spinner>(); }, false},
        {"under a physics body", [](SceneObject p, Mesh&) { p.addComponent<RigidBody>(); }, false},
        {"under a cinematic", [](SceneObject p, Mesh&) { p.addComponent<Timeline>()->playOnShown = false; }, false},
        {"round", [](SceneObject, Mesh& m) { m.shape = MeshShape::Sphere; }, false},
        {"see-through", [](SceneObject, Mesh& m) { m.material.color.a = 0.5f; }, false},
        {"turned to the eye", [](SceneObject, Mesh& m) { m.billboard = true; }, false},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        SceneObject cam = engine.createObject("Camera");
        cam.setPosition({0, 2, -10});
        cam.addComponent<Camera>();
        SceneObject parent = engine.createObject("Parent");
        SceneObject o = engine.createObject("Box", parent);
        o.setPosition({0, 2, 0});
        auto* mesh = o.addComponent<Mesh>();
        mesh->isStatic = true;
        // Runs after `isStatic` is set, so the "not marked" case can clear it, and before the
        // first render, so the renderer never sees the mesh in its unaltered state.
        c.setUp(parent, *mesh);
        SceneRenderer renderer;
        renderer.render(engine, kW, kH);
        renderer.render(engine, kW, kH);
        // Expected in every case: a mesh that can't be merged must still be drawn on its own.
        EXPECT_EQ(renderer.stats().meshesDrawn, 1);
        EXPECT_EQ(renderer.stats().mergedDrawn, c.merged ? 1 : 0);
    }
}

// An emissive static box in front of the camera, its colour read back at the screen's middle.
TEST(StaticBatches, AMergedPartHidesShowsChangesColourAndGoes) {
    Window window(smallWindow());
    Engine engine;
    SceneObject cam = engine.createObject("Camera");
    cam.setPosition({0, 2, -10});
    // Black behind the box, so a frame without it can't pass for either of the box's colours.
    cam.addComponent<Camera>()->clearColor = {0, 0, 0, 1};
    SceneObject box = engine.createObject("Box");
    box.setPosition({0, 2, 0});
    auto* mesh = box.addComponent<Mesh>();
    mesh->size = {3, 3, 3};
    mesh->material.color = {1.0f, 0.8f, 0.0f, 1.0f};
    // The scene has no light, and an emissive mesh shows its own colour, so the pixel can be
    // compared with exact numbers.
    mesh->material.emissive = true;
    mesh->isStatic = true;
    SceneObject other = engine.createObject("Other");  // shares the chunk
    other.setPosition({6, 2, 0});
    auto* otherMesh = other.addComponent<Mesh>();
    otherMesh->isStatic = true;

    SceneRenderer renderer;
    // Renders a new frame on each call, so every check below sees the change made just before it,
    // and the stats read afterwards belong to that frame.
    auto centre = [&] {
        renderer.render(engine, kW, kH);
        return readPixel(kW / 2, kH / 2);
    };
    // Allows 3 steps of 255 per channel. The colours are the material's times 255: 0.8 gives 204
    // and 0.4 gives 102.
    auto isColour = [](Pixel p, int r, int g, int b) {
        return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
    };
    // This result is dropped: the parts are counted as merged from the second frame on.
    centre();
    EXPECT_TRUE(isColour(centre(), 255, 204, 0));
    EXPECT_EQ(renderer.stats().mergedDrawn, 2);

    box.hide();
    EXPECT_FALSE(isColour(centre(), 255, 204, 0)) << "hidden";
    // Only the neighbour is left, so hiding one part doesn't take the rest of its chunk away.
    EXPECT_EQ(renderer.stats().mergedDrawn, 1);
    box.show();
    EXPECT_TRUE(isColour(centre(), 255, 204, 0)) << "shown again";

    mesh->setEnabled(false);
    EXPECT_FALSE(isColour(centre(), 255, 204, 0)) << "disabled";
    // Enabled again before the recolour, otherwise the new colour could not show.
    mesh->setEnabled(true);
    mesh->setColor({0.0f, 0.4f, 1.0f, 1.0f});
    EXPECT_TRUE(isColour(centre(), 0, 102, 255)) << "a new colour";

    // `mesh` belonged to this box and is not used from here on.
    engine.destroyNow(box);
    EXPECT_FALSE(isColour(centre(), 0, 102, 255)) << "destroyed";
    EXPECT_EQ(renderer.stats().mergedDrawn, 1) << "its neighbour stays";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A box with a draw distance of 20 m, seen from 15 m, 25 m and 19 m, merged or not: drawn inside
// its distance, left out beyond it, drawn again when the camera comes nearer; and without a
// distance of its own, drawn from 515 m.
TEST(StaticBatches, AMeshIsLeftOutBeyondItsDrawDistance) {
    Window window(smallWindow());
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "merged" : "drawn alone");
        Engine engine;
        SceneObject cam = engine.createObject("Camera");
        cam.addComponent<Camera>();
        SceneObject o = engine.createObject("Wheel");
        o.setPosition({0, 0, 15});
        auto* mesh = o.addComponent<Mesh>();
        mesh->isStatic = marked;
        mesh->drawDistance = 20.0f;
        SceneRenderer renderer;
        // Moves the camera to `z` and renders twice, so the count comes from a frame in which a
        // static mesh has had its chance to merge. The box stays at z = 15, so its distance is 15
        // - z: -4 gives 19 m.
        auto drawn = [&](float z) {
            cam.setPosition({0, 0, z});
            renderer.render(engine, kW, kH);
            renderer.render(engine, kW, kH);
            return renderer.stats().meshesDrawn;
        };
        EXPECT_EQ(drawn(0.0f), 1);
        // Shows that the marked round really tests a merged box; the distance checks alone would
        // pass either way.
        EXPECT_EQ(renderer.stats().mergedDrawn, marked ? 1 : 0);
        EXPECT_EQ(drawn(-10.0f), 0) << "25 m away";
        // The same renderer left the box out a frame earlier, so this checks that being out of
        // range isn't permanent.
        EXPECT_EQ(drawn(-4.0f), 1) << "19 m away";
        // Zero means no distance of its own, not a distance of nothing. It is changed after the
        // box has been drawn, so the renderer has to pick up the new value.
        mesh->drawDistance = 0.0f;
        EXPECT_EQ(drawn(-500.0f), 1) << "no limit of its own";
    }
}

}  // namespace
}  // namespace cl
