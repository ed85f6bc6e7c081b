#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/graphics/ModelLibrary.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// The folder is set by the build, so these tests read the real models and their figures must
// change with them.
const std::filesystem::path kContent = COACHLINE_SOURCE_CONTENT_DIR;

// The distance covers all four channels. One step of an 8-bit channel is about 0.0039, so a colour
// that is off by a single step already fails.
bool near(const glm::vec4& a, const glm::vec4& b) { return glm::length(a - b) < 0.002f; }

// A glb of the given JSON chunk and binary chunk, both padded as the format wants.
std::string glb(std::string json, std::string bin = "") {
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin += '\0';
    // Copies the number's bytes as they lie in memory. The format wants the lowest byte first, so
    // this relies on a machine that stores them that way.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The total counts the 12-byte header and 8 bytes before each chunk. A 27-character JSON text
    // is padded to 28, giving 12 + 8 + 28 = 48.
    std::string out = "glTF" + u32(2) + u32(std::uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    out += u32(std::uint32_t(json.size())) + "JSON" + json;
    // The length is given because the tag's fourth byte is zero, where a plain literal would end.
    if (!bin.empty()) out += u32(std::uint32_t(bin.size())) + std::string("BIN\0", 4) + bin;
    return out;
}

void put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so the file is closed at the end of this statement and can be
    // read straight after.
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(ModelLibraryTest, BusPartsComeInTheGameAxesWoundOutwards) {
    ModelLibrary lib(kContent);
    const ModelMesh* body = lib.mesh("models/buses/city-bus.glb#Body");
    ASSERT_NE(body, nullptr);
    const auto& d = body->data;
    ASSERT_EQ(d.positions.size(), body->colors.size());
    ASSERT_EQ(d.positions.size(), d.normals.size());
    // Makes sure there are faces to check; with an empty list the loop below would pass without
    // testing anything.
    ASSERT_GT(d.indices.size(), 300u);
    // Every face's winding agrees with its normals: (b - a) x (c - a) points out, as the renderer culls.
    int wrong = 0;
    for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
        glm::vec3 a = d.positions[d.indices[t]], b = d.positions[d.indices[t + 1]], c = d.positions[d.indices[t + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) > 1e-6f && glm::dot(n, d.normals[d.indices[t]]) < 0.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // The livery is the source's (#F2B705), and the doorway is on the right (+X), where the door is.
    bool livery = false, doorwayRight = false, doorwayLeft = false;
    for (std::size_t i = 0; i < d.positions.size(); ++i) {
        livery |= near(body->colors[i], {0xF2 / 255.0f, 0xB7 / 255.0f, 0x05 / 255.0f, 1.0f});
        // Vertices in the doorway's colour are sorted by the sign of x, so a mirrored model would
        // set the left flag.
        if (near(body->colors[i], {0x1C / 255.0f, 0x22 / 255.0f, 0x27 / 255.0f, 1.0f}))
            (d.positions[i].x > 0 ? doorwayRight : doorwayLeft) = true;
    }
    EXPECT_TRUE(livery);
    EXPECT_TRUE(doorwayRight);
    EXPECT_FALSE(doorwayLeft);
}

TEST(ModelLibraryTest, ANodeIsInItsOwnSpaceAndTheWholeFileInTheModels) {
    ModelLibrary lib(kContent);
    // The right wheel's rim faces out (+X); its node is about the wheel's centre.
    const ModelMesh* wheel = lib.mesh("models/buses/city-bus.glb#WheelR");
    ASSERT_NE(wheel, nullptr);
    float maxX = -1, maxR = 0;
    for (auto& p : wheel->data.positions) {
        maxX = std::max(maxX, p.x);
        // The wheel turns about x, so the distance from the axle is measured in y and z.
        maxR = std::max(maxR, std::hypot(p.y, p.z));
    }
    // These figures hold only if the vertices are relative to the wheel's centre; the wheel's
    // place on the bus would shift them.
    EXPECT_NEAR(maxX, 0.21f, 0.03f);
    EXPECT_NEAR(maxR, 0.5f, 0.01f);
    // The whole file puts each node where its translation says: the door leaf, by the door on the right.
    const ModelMesh* all = lib.mesh("models/buses/city-bus.glb");
    ASSERT_NE(all, nullptr);
    EXPECT_GT(all->data.positions.size(), wheel->data.positions.size());
    // The bounds start inside out, so the first vertex sets both.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (auto& p : all->data.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    EXPECT_NEAR(hi.z - lo.z, 12.0f, 0.3f);  // the city bus is 12 m long
    EXPECT_NEAR(hi.x, -lo.x, 0.01f);
    // The pointers are compared, not the contents: a second request must return the mesh already
    // loaded.
    EXPECT_EQ(lib.mesh("models/buses/city-bus.glb#Body"), lib.mesh("models/buses/city-bus.glb#Body"));  // kept
}

// The renderer culls back faces, so a face wound against its normal is a hole in the prop.
TEST(ModelLibraryTest, EveryPropIsWoundOutwards) {
    ModelLibrary lib(kContent);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(kContent / "models/props")) {
        if (e.path().extension() != ".glb") continue;
        ++files;
        std::string name = "models/props/" + e.path().filename().string();
        const ModelMesh* m = lib.mesh(name);
        ASSERT_NE(m, nullptr) << name;
        const auto& d = m->data;
        int wrong = 0;
        for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
            glm::vec3 a = d.positions[d.indices[t]], b = d.positions[d.indices[t + 1]], c = d.positions[d.indices[t + 2]];
            glm::vec3 n = glm::cross(b - a, c - a);
            if (glm::length(n) > 1e-6f && glm::dot(n, d.normals[d.indices[t]]) < 0.0f) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << name;
    }
    EXPECT_GT(files, 0);
}

// Rooftops and fence rails are unit models stretched by their object's scale to a building or a
// run of fence; the shader turns normals by the stretched matrix, which is right only for faces
// that look along the stretch's axes. A roof also has to sit on the building it is stretched to.
TEST(ModelLibraryTest, StretchedPropsKeepTheirLightAndTheirFootprint) {
    struct Case {
        const char* mesh;
        glm::vec3 stretch;
        float halfFootprint;  // in the unit model, across X and Z
    };
    const Case cases[] = {{"models/props/roofs.glb#PlantRoom", {9.5f, 1.2f, 8.0f}, 0.53f},
                          {"models/props/roofs.glb#FlatRoof", {19.4f, 0.5f, 16.4f}, 0.5f},
                          {"models/props/roofs.glb#Cornice", {15.6f, 0.6f, 16.6f}, 0.5f},
                          {"models/props/boundary.glb#Rail", {1.0f, 1.0f, 24.4f}, 0.5f}};
    ModelLibrary lib(kContent);
    for (const Case& c : cases) {
        const ModelMesh* m = lib.mesh(c.mesh);
        ASSERT_NE(m, nullptr) << c.mesh;
        int wrong = 0;
        for (const glm::vec3& n : m->data.normals) {
            glm::vec3 drawn = glm::normalize(c.stretch * n), truth = glm::normalize(n / c.stretch);
            if (glm::dot(drawn, truth) < 0.999f) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.mesh;
        for (const glm::vec3& p : m->data.positions) {
            EXPECT_LE(std::abs(p.x), c.halfFootprint + 1e-4f) << c.mesh;
            EXPECT_LE(std::abs(p.z), c.halfFootprint + 1e-4f) << c.mesh;
        }
    }
}

TEST(ModelLibraryTest, ModelsThatDoNotLoadAreNamedAndDrawnAsTheirBox) {
    test::TempDir dir;
    put(dir.path() / "models/junk.glb", "this is not a model at all");
    // 18 bytes end inside the first chunk's header, which runs from byte 12 to 20.
    put(dir.path() / "models/cut.glb", glb(R"({"asset":{"version":"2.0"}})").substr(0, 18));
    // A buffer from another file, and an accessor that reaches past its buffer.
    put(dir.path() / "models/outside.glb",
              glb(R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../../secret.bin","byteLength":4}]})"));
    put(dir.path() / "secret.bin", "1234");
    // Thirty points of three 4-byte floats need 360 bytes, but the buffer holds 36, enough for
    // three.
    put(dir.path() / "models/long.glb",
              glb(R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"A","mesh":0}],
                      "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
                      "accessors":[{"bufferView":0,"componentType":5126,"count":30,"type":"VEC3"}],
                      "bufferViews":[{"buffer":0,"byteLength":36}],"buffers":[{"byteLength":36}]})",
                  std::string(36, '\0')));
    struct Case {
        std::string name, says;
    } cases[] = {
        {"models/none.glb", "no model file models/none.glb"},
        {"models/junk.glb", "not a glTF binary model"},
        {"models/cut.glb", "not a glTF binary model"},
        {"models/outside.glb", "names another file"},
        {"models/long.glb#A", "reaches past its buffer"},
        {"../content/models/buses/city-bus.glb#Body", "not a path inside the content folder"},
        {"/etc/passwd", "not a path inside the content folder"},
    };
    ModelLibrary lib(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(lib.problem(c.name).find(c.says), std::string::npos) << lib.problem(c.name);
        EXPECT_EQ(lib.mesh(c.name), nullptr);
    }
    ModelLibrary real(kContent);
    // Here the file loads and only the node is missing, which is a different message from a broken
    // file.
    EXPECT_NE(real.problem("models/buses/city-bus.glb#Roof").find("has no node 'Roof'"), std::string::npos);

    // The log names a broken file once, however many of its nodes are drawn; a missing node each time it is new.
    std::vector<std::string> lines;
    int sink = log::addSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    // A new library is used because lib has already been asked for this file and may have logged
    // it.
    ModelLibrary fresh(dir.path());
    for (const char* node : {"#Body", "#Wheel", "#Body", ""}) EXPECT_EQ(fresh.mesh(std::string("models/junk.glb") + node), nullptr);
    ModelLibrary good(kContent);
    EXPECT_EQ(good.mesh("models/props/tree.glb#Roof"), nullptr);
    EXPECT_EQ(good.mesh("models/props/tree.glb#Roof"), nullptr);
    // The sink writes into lines, so it is removed before the checks and before lines goes away.
    log::removeSink(sink);
    // Four requests for the broken file give one line, and two for the same missing node give the
    // other.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("models/junk.glb not drawn (boxes instead)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("models/props/tree.glb#Roof not drawn (a box instead): models/props/tree.glb has no node 'Roof'"),
              std::string::npos) << lines[1];

    Mesh m;
    m.shape = MeshShape::Asset;
    m.mesh.name = "models/none.glb";
    m.size = {2, 3, 4};
    m.material.color = {1, 0, 0, 1};
    // The box takes the mesh's size and colour. It is centred, so a size of (2, 3, 4) reaches (1,
    // 1.5, 2).
    ModelMesh box = modelOrFallback(lib, m);
    ASSERT_EQ(box.data.positions.size(), box.colors.size());
    ASSERT_FALSE(box.data.positions.empty());
    glm::vec3 hi(0);
    for (auto& p : box.data.positions) hi = glm::max(hi, p);
    EXPECT_EQ(hi, glm::vec3(1, 1.5f, 2));
    EXPECT_TRUE(near(box.colors[0], {1, 0, 0, 1}));
}

TEST(ModelLibraryTest, TheCheckerNamesEachBrokenModelWhereContentNamesIt) {
    test::TempDir dir;
    // The same missing model is named by the prop and by its child, to show that it is reported
    // once. The leading // line shows that comments are accepted in content files.
    put(dir.path() / "templates/props/thing.json", R"(// a prop
{"name": "Thing", "components": [{"type": "Mesh", "shape": "Asset", "mesh": "mesh:models/gone.glb#A"}],
 "children": [{"name": "Again", "components": [{"type": "Mesh", "shape": "Asset", "mesh": "mesh:models/gone.glb#A"}]}]})");
    // With the real models in place, coach.glb is found, so the scene's only problem is the node
    // name.
    std::filesystem::copy(kContent / "models", dir.path() / "models", std::filesystem::copy_options::recursive);
    put(dir.path() / "scenes/S.json",
              R"({"objects": [{"name": "Bus", "components": [{"type": "Mesh", "shape": "Asset",
                  "mesh": "mesh:models/buses/coach.glb#Wheel"}, {"type": "Mesh", "shape": "Asset",
                  "mesh": "mesh:models/buses/coach.glb#WheelL"}]}]})");
    auto problems = modelProblems(dir.path());
    // "WheelL" exists and adds nothing; only "Wheel" and the missing file are reported.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].file, "scenes/S.json");
    EXPECT_EQ(problems[0].pointer, "/objects/0/components/0/mesh");
    EXPECT_NE(problems[0].message.find("has no node 'Wheel'"), std::string::npos);
    EXPECT_EQ(problems[1].file, "templates/props/thing.json");  // once, however often it is named
    // The pointer leads to the child's mesh, although the prop itself names the same model.
    EXPECT_EQ(problems[1].pointer, "/children/0/components/0/mesh");
    EXPECT_NE(problems[1].message.find("no model file models/gone.glb"), std::string::npos);
    // The project's own content must give no problems, so a misnamed model there fails this test.
    EXPECT_TRUE(modelProblems(kContent).empty());
}

}  // namespace
}  // namespace cl
