// check-content looks at every texture the scenes and templates name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/content/TextureFiles.h"
#include "platform/content/TypeRegistry.h"
#include "support/TempDir.h"

namespace cl {
namespace {
namespace fs = std::filesystem;

// Builds a small content folder in which each scene object shows one case, runs the check once and
// compares the whole list of messages, so an extra, lost or reordered problem fails too.
TEST(TextureCheck, EachTextureThatIsMissingBrokenOrNoPlainNameIsOneProblem) {
    test::TempDir dir;
    for (const char* sub : {"textures", "scenes", "templates/props"}) fs::create_directories(dir / sub);
    fs::copy_file(fs::path(COACHLINE_SOURCE_CONTENT_DIR) / "textures" / "kerb.png", dir / "textures/good.png");
    // A hundred x characters carry no PNG signature, so this file must be turned down before any
    // decoding.
    test::writeFile(dir / "textures/broken.png", std::string(100, 'x'));
    const std::string whole = test::readFile(dir / "textures/good.png");
    // The first half keeps the signature, so this one passes for a PNG and fails only when its
    // data runs out.
    test::writeFile(dir / "textures/cut.png", whole.substr(0, whole.size() / 2));
    test::writeFile(dir / "build.json", R"({"scenes": ["S"]})");
    test::writeFile(dir / "scenes/S.json", R"(// a comment, as generated scenes have
        {"objects": [
          {"name": "A", "components": [{"type": "Mesh", "material": {"texture": "texture:good"}}]},
          {"name": "B", "components": [{"type": "Mesh", "material": {"texture": "texture:missing"}}]},
          {"name": "C", "components": [{"type": "Mesh", "material": {"texture": "texture:broken"}}]},
          {"name": "D", "components": [{"type": "Mesh", "material": {"texture": "texture:../build"}}]},
          {"name": "E", "components": [{"type": "Terrain", "layers": [{"texture": "texture:missing"}]}]},
          {"name": "F", "label": "texture is a word, not a texture"},
          {"name": "G", "components": [{"type": "Mesh", "material": {"texture": "texture:cut"}}]}]})");
    // The template names only the good texture, so no expected line starts with templates/.
    test::writeFile(dir / "templates/props/t.json", R"({"name": "T", "components": [
          {"type": "Mesh", "material": {"texture": "texture:good"}}]})");

    ContentLibrary library(dir.path(), std::make_shared<TypeRegistry>());
    std::vector<ContentProblem> problems;
    checkTextures(library, problems);
    std::vector<std::string> lines;
    for (const auto& p : problems) lines.push_back(p.text());
    // Indices in the paths count from zero: object B is /objects/1. A (0) has a good texture and F
    // (5) only mentions the word in a label, so neither appears. B and E name the same missing
    // file and each gets its own line, since problems belong to the place that names the texture.
    const std::vector<std::string> expected = {
        "scenes/S.json:/objects/1/components/0/material/texture: texture 'missing': no file textures/missing.png",
        "scenes/S.json:/objects/2/components/0/material/texture: texture 'broken': textures/broken.png is not a PNG: "
        "invalid signature",
        "scenes/S.json:/objects/3/components/0/material/texture: '../build' is not a texture name",
        "scenes/S.json:/objects/4/components/0/layers/0/texture: texture 'missing': no file textures/missing.png",
        "scenes/S.json:/objects/6/components/0/material/texture: texture 'cut': textures/cut.png cannot be decoded: "
        "end of stream",
    };
    EXPECT_EQ(lines, expected);
}

// Nothing here creates /c, so the mapping has to work from the name alone, whether or not the file
// exists.
TEST(TextureCheck, OnlyPlainNamesMapToFilesInTheTexturesFolder) {
    EXPECT_EQ(textureFile("/c", "asphalt"), fs::path("/c/textures/asphalt.png"));
    // A backslash is refused as well as a slash, though on Linux it is an ordinary character in a
    // file name.
    for (const char* bad : {"", ".", "..", "../scenes/S", "a/b", "a\\b", "/etc/passwd"})
        EXPECT_FALSE(textureFile("/c", bad)) << bad;
}

}  // namespace
}  // namespace cl
