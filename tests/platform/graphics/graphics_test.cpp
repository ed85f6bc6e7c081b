/*
 * Checks the graphics components on the processor, by reading back numbers instead of drawing. The
 * terrain tests share a fixture with a small hand-made ground, whose layer weights and heights are
 * written, damaged and queried. The camera tests build scene objects in an engine and change their
 * state to see which camera wins. Meshes are turned into vertex and index lists and checked for
 * winding and extent, and fog and sun are evaluated directly. The last test fills components from
 * JSON through the type registry, with a small context that collects the errors.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Terrain.h"

namespace cl {
namespace {

class TerrainTest : public ::testing::Test {
protected:
    // The ground starts at (100, 5, 200) and spans 40 by 20, so the 3 by 3 samples lie 20 apart in
    // x and 10 apart in z.
    TerrainTest() {
        SceneObject o = engine.createObject("Terrain");
        o.setPosition({100, 5, 200});
        t = o.addComponent<Terrain>();
        t->size = {40, 10, 20};
        t->heightResolution = 3;  // samples at x 100, 120, 140 and z 200, 210, 220
        // Heights are fractions of the 10 units of size.y, added to the base at 5, so 0.6 stands
        // at 11. Each row runs along x, and the rows follow one another in z.
        t->setHeights({0.0f, 0.2f, 0.4f,   //
                       0.0f, 0.6f, 1.0f,   //
                       0.0f, 0.0f, 0.0f});
        // A 4 by 4 map with three layers holds 48 weights, the figure the tests below rely on.
        t->alphamapResolution = 4;
        t->layers = {{"grass", {0, 1, 0, 1}}, {"dirt", {0.5f, 0.3f, 0.1f, 1}}, {"gravel", {0.5f, 0.5f, 0.5f, 1}}};
    }
    Engine engine;
    Terrain* t = nullptr;
};

TEST_F(TerrainTest, LayerWeightsReadBackAsWritten) {
    // A fresh map is all first layer.
    SplatMap all = t->getAlphamaps(0, 0, t->alphamapWidth(), t->alphamapHeight());
    ASSERT_EQ(all.weights.size(), 4u * 4u * 3u);
    EXPECT_EQ(all.at(3, 2, 0), 1.0f);
    EXPECT_EQ(all.at(3, 2, 1), 0.0f);

    for (int y = 0; y < all.height; ++y)
        for (int x = 0; x < all.width; ++x) {
            // The weights differ along x and y, so swapped axes or layers would show. Each point
            // still adds up to 1: at (3, 3) they are 0.3, 0.15 and 0.55.
            all.at(x, y, 0) = 0.1f * x;
            all.at(x, y, 1) = 0.05f * y;
            all.at(x, y, 2) = 1.0f - 0.1f * x - 0.05f * y;
        }
    ASSERT_TRUE(t->setAlphamaps(0, 0, all));
    // The comparison is exact, so weights must be stored without rounding or rescaling.
    EXPECT_EQ(t->getAlphamaps(0, 0, 4, 4).weights, all.weights);

    // The ground swap the level scenery does: layer 0 into layer 1, whole map.
    SplatMap m = t->getAlphamaps(0, 0, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Layer 1 takes the larger weight before layer 0 is cleared; in the other order layer
            // 0's share would be lost. At (3, 0) that is max(0.3, 0) = 0.3, and at (0, 3) max(0,
            // 0.15) = 0.15.
            m.at(x, y, 1) = std::max(m.at(x, y, 0), m.at(x, y, 1));
            m.at(x, y, 0) = 0.0f;
        }
    ASSERT_TRUE(t->setAlphamaps(0, 0, m));
    EXPECT_FLOAT_EQ(t->weight(3, 0, 1), 0.3f);
    EXPECT_FLOAT_EQ(t->weight(0, 3, 1), 0.15f);
    EXPECT_EQ(t->weight(3, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(t->weight(3, 0, 2), 0.7f);  // other layers untouched

    // A block part-way in: written where it says, nothing else moves.
    SplatMap block{2, 1, 3, {1, 0, 0, 0, 0, 1}};
    // Weights run layer by layer within a point: the first three belong to (2, 3) and the next
    // three to (3, 3).
    ASSERT_TRUE(t->setAlphamaps(2, 3, block));
    EXPECT_EQ(t->weight(2, 3, 0), 1.0f);
    EXPECT_EQ(t->weight(3, 3, 2), 1.0f);
    EXPECT_FLOAT_EQ(t->weight(1, 3, 1), 0.15f);
}

TEST_F(TerrainTest, BlocksOutsideTheMapAreCutOrRefusedNeverOverrun) {
    // Nine weights are right for 3 by 1 by 3, so only the position is wrong: from x 2 the block
    // would reach column 4, and the last is 3.
    SplatMap tooWide{3, 1, 3, std::vector<float>(9, 0.5f)};
    EXPECT_FALSE(t->setAlphamaps(2, 0, tooWide));
    EXPECT_FALSE(t->setAlphamaps(-1, 0, SplatMap{1, 1, 3, {1, 0, 0}}));
    EXPECT_FALSE(t->setAlphamaps(0, 0, SplatMap{1, 1, 2, {1, 0}}));        // wrong layer count
    // Two by two points with three layers need 12 weights, and only three are given.
    EXPECT_FALSE(t->setAlphamaps(0, 0, SplatMap{2, 2, 3, {1, 0, 0}}));     // short weights
    // A refused block changes nothing, not even the part that would have fitted.
    EXPECT_EQ(t->weight(2, 0, 0), 1.0f);
    // Reading is more lenient than writing: 5 by 5 from (2, 2) is cut to the 2 by 2 points that
    // exist.
    SplatMap cut = t->getAlphamaps(2, 2, 5, 5);
    EXPECT_EQ(cut.width, 2);
    EXPECT_EQ(cut.height, 2);
    EXPECT_EQ(t->weight(9, 0, 0), 0.0f);
    EXPECT_EQ(t->weight(0, 0, 7), 0.0f);

    // Content lists of the wrong length are fixed up, not read past.
    t->alphamap = {0.2f, 0.8f};
    // The point (130, 215) lies among samples the short list lacks. They count as 0, which leaves
    // the base height of 5.
    t->heights = {1.0f};
    EXPECT_EQ(t->getAlphamaps(0, 0, 4, 4).weights.size(), 48u);
    EXPECT_FLOAT_EQ(t->weight(0, 0, 1), 0.8f);
    EXPECT_EQ(t->weight(1, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(t->heightAt(130, 215), 5.0f);
}

TEST_F(TerrainTest, HeightQueryInterpolatesBetweenSamples) {
    struct Case {
        float x, z, expected;
    };
    // Worked from the fixture: (130, 210) is halfway between 0.6 and 1.0, so 0.8 * 10 + 5 = 13. At
    // (110, 205) the four corners 0, 0.2, 0 and 0.6 are averaged.
    const Case cases[] = {
        {100, 200, 5.0f},                            // corner sample: 0
        {120, 210, 5.0f + 6.0f},                     // centre sample: 0.6
        {130, 210, 5.0f + 8.0f},                     // between 0.6 and 1.0
        {110, 205, 5.0f + 10.0f * (0.2f + 0.6f) / 4.0f},  // middle of a cell
        {140, 210, 15.0f},                           // far edge
        {500, 210, 15.0f},                           // outside: clamped to the edge
        {-500, -500, 5.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(t->heightAt(c.x, c.z), c.expected, 1e-4f) << c.x << ", " << c.z;
    // A NaN must not be turned into a sample index; the query answers with the base height.
    EXPECT_NEAR(t->heightAt(std::nanf(""), 0), 5.0f, 1e-6f);
}

TEST(Cameras, TheMainCameraIsTheLiveOneWithTheHighestDepth) {
    Engine engine;
    EXPECT_EQ(mainCamera(engine), nullptr);
    auto* drive = engine.createObject("DriveCamera").addComponent<Camera>();
    SceneObject bus = engine.createObject("Bus");
    auto* stop = engine.createObject("StopView", bus).addComponent<Camera>();
    // The greater depth wins over the first camera, which keeps its default.
    stop->depth = 5;
    EXPECT_EQ(mainCamera(engine), stop);
    // Hiding the parent takes the child's camera out of the choice, although that camera is itself
    // still enabled.
    bus.hide();
    EXPECT_EQ(mainCamera(engine), drive);
    bus.show();
    stop->Disable();
    EXPECT_EQ(mainCamera(engine), drive);
    drive->setEnabled(false);
    EXPECT_EQ(mainCamera(engine), nullptr);

    // A disabled camera can still give its projection. The ratio of the two scales equals the
    // aspect, so only the horizontal view changes with the screen.
    glm::mat4 p = stop->projection(21.0f / 9.0f);
    EXPECT_NEAR(p[1][1] / p[0][0], 21.0f / 9.0f, 1e-4f);  // wider screens see wider, not taller
}

TEST(Meshes, ShapesAreBuiltWithOutwardFaces) {
    Mesh m;
    struct Case {
        MeshShape shape;
        glm::vec3 size;
    };
    for (Case c : {Case{MeshShape::Box, {2, 3, 4}}, Case{MeshShape::Sphere, {2, 2, 2}},
                   Case{MeshShape::Cylinder, {1, 2, 1}}, Case{MeshShape::Capsule, {1, 3, 1}},
                   Case{MeshShape::Plane, {10, 0, 10}}}) {
        m.shape = c.shape;
        m.size = c.size;
        MeshData d = buildMeshData(m);
        SCOPED_TRACE(enumName(c.shape));
        ASSERT_FALSE(d.indices.empty());
        ASSERT_EQ(d.indices.size() % 3, 0u);
        // Asserted, not expected, because the loop below uses these indices to read the positions.
        for (std::uint32_t i : d.indices) ASSERT_LT(i, d.positions.size());
        // Every triangle's winding agrees with its vertex normals (seen from outside).
        for (std::size_t k = 0; k < d.indices.size(); k += 3) {
            glm::vec3 a = d.positions[d.indices[k]], b = d.positions[d.indices[k + 1]],
                      c2 = d.positions[d.indices[k + 2]];
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise, so it must lean the same way as the corner normals.
            glm::vec3 n = glm::cross(b - a, c2 - a);
            if (glm::length(n) < 1e-9f) continue;  // the pole rows of round shapes
            glm::vec3 vn = d.normals[d.indices[k]] + d.normals[d.indices[k + 1]] + d.normals[d.indices[k + 2]];
            EXPECT_GT(glm::dot(n, vn), 0.0f) << "triangle " << k / 3;
        }
        for (glm::vec3 p : d.positions) {
            // Shapes are centred on the origin, so no corner may pass half the size, with a little
            // slack for rounding.
            EXPECT_LE(std::abs(p.x), c.size.x * 0.5f + 1e-4f);
            EXPECT_LE(std::abs(p.y), c.size.y * 0.5f + 1e-4f);
        }
    }
    // An asset's geometry comes from a model file, so nothing is generated for it here.
    m.shape = MeshShape::Asset;
    EXPECT_TRUE(buildMeshData(m).positions.empty());
}

TEST(Meshes, ARoadStripFollowsItsPointsAtItsWidth) {
    Mesh m;
    m.shape = MeshShape::RoadStrip;
    m.roadWidth = 6;
    m.roadPoints = {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 1, 20}};  // a repeated point is skipped
    MeshData d = buildMeshData(m);
    // Three distinct points give two edge vertices each, so 6. The two legs between them take two
    // triangles each, so 12 indices.
    ASSERT_EQ(d.positions.size(), 6u);
    EXPECT_EQ(d.indices.size(), 12u);
    for (std::size_t i = 0; i < d.positions.size(); i += 2)
        EXPECT_NEAR(glm::distance(d.positions[i], d.positions[i + 1]), 6.0f, 1e-4f);
    // The first leg runs along z, so the 6 units of width lie along x, from -3 to 3.
    EXPECT_NEAR(d.positions[0].x, -3.0f, 1e-5f);  // across the first leg, not along it
    EXPECT_NEAR(d.positions[5].y, 1.0f, 1e-5f);   // follows the height of its points
    for (std::size_t k = 0; k < d.indices.size(); k += 3) {
        glm::vec3 a = d.positions[d.indices[k]], b = d.positions[d.indices[k + 1]], c = d.positions[d.indices[k + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);  // faces up
    }
    // A single point has no direction and makes no strip.
    m.roadPoints = {{1, 0, 1}};
    EXPECT_TRUE(buildMeshData(m).indices.empty());
}

TEST(Environment, FogAndSunHandleDesignerValues) {
    Fog f;
    f.start = 10;
    f.end = 110;
    EXPECT_EQ(f.amountAt(5), 0.0f);
    // (60 - 10) / (110 - 10) = 0.5. With start and end equal, as below, that division would be by
    // zero, so the case needs its own answer.
    EXPECT_FLOAT_EQ(f.amountAt(60), 0.5f);
    EXPECT_EQ(f.amountAt(500), 1.0f);
    f.end = 10;  // no band: a wall at start
    EXPECT_EQ(f.amountAt(10), 1.0f);
    f.mode = FogMode::Exponential;
    f.density = 0.01f;
    // Exponential fog counts the whole distance, not the part beyond start: 0.01 * 100 = 1, so the
    // amount is 1 - 1/e, about 0.63.
    EXPECT_NEAR(f.amountAt(100), 1.0f - std::exp(-1.0f), 1e-5f);

    SunLight s;
    // A zero vector cannot be normalized, so the light falls straight down instead.
    s.direction = {0, 0, 0};
    EXPECT_EQ(s.normalizedDirection(), glm::vec3(0, -1, 0));
    s.direction = {0, -2, 0};
    EXPECT_EQ(s.normalizedDirection(), glm::vec3(0, -1, 0));
}

// Fields fill from content, with enumerations by name.
struct Ctx : ContentContext {
    std::vector<std::string> errors;
    void error(const std::string& m) override { errors.push_back(m); }
    // References to other objects and components are dropped, since this test only reads values
    // held in the JSON itself.
    void laterObject(const std::string&, std::function<void(SceneObject)>) override {}
    void laterComponent(const std::string&, std::string_view, std::function<bool(Component*)>,
                        std::function<void(Component*)>) override {}
};

TEST(GraphicsTypes, ContentFillsMeshesAndTerrains) {
    TypeRegistry r;
    registerGraphicsTypes(r);
    const TypeInfo* mesh = r.find("Mesh");
    ASSERT_NE(mesh, nullptr);
    Mesh m;
    Ctx ctx;
    Json j = Json::parse(R"({"shape": "RoadStrip", "roadPoints": [[0,0,0],[0,0,5]], "roadWidth": 7,
        "material": {"color": "#FF0000", "emissive": true}, "billboard": true, "mesh": "mesh:bus"})");
    // Each key must be the name of a registered field, because the result of the lookup is used at
    // once.
    for (auto& [k, v] : j.items()) ASSERT_TRUE(mesh->field(k)->read(&m, v, ctx)) << k;
    EXPECT_EQ(m.shape, MeshShape::RoadStrip);
    EXPECT_EQ(m.roadPoints.size(), 2u);
    EXPECT_TRUE(m.material.emissive);
    EXPECT_EQ(m.material.color, (Color{1, 0, 0, 1}));
    // The "mesh:" prefix marks the kind of reference and is not kept in the name.
    EXPECT_EQ(m.mesh.name, "bus");
    // An unknown name makes the read fail, and the error lists the valid ones. A count of one also
    // shows that the good fields above reported nothing.
    EXPECT_FALSE(mesh->field("shape")->read(&m, Json("Cube"), ctx));
    ASSERT_EQ(ctx.errors.size(), 1u);
    EXPECT_NE(ctx.errors[0].find("Box, Cylinder"), std::string::npos) << ctx.errors[0];

    const TypeInfo* terrain = r.find("Terrain");
    Terrain t;
    ASSERT_TRUE(terrain->field("layers")->read(&t, Json::parse(R"([{"name": "grass", "color": "#00FF00"}])"), ctx));
    EXPECT_EQ(t.layers.at(0).name, "grass");
    EXPECT_NE(r.find("Camera")->op("SetEnabled"), nullptr);
}

}  // namespace
}  // namespace cl
