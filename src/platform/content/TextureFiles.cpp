/*
 * Walks the JSON of each scene and template the library names, and reports texture strings whose
 * picture cannot be used. The check parses the files itself, collects names by recursion, maps
 * each name to a path and tries to decode it. Verdicts are shared across all files of one run.
 */
#include "platform/content/TextureFiles.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/content/PngImage.h"

namespace cl {
namespace fs = std::filesystem;

std::optional<fs::path> textureFile(const fs::path& contentDir, const std::string& name) {
    // A JSON string can carry a NUL, at which the system would cut the path short, so it is
    // refused too.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return contentDir / "textures" / (name + ".png");
}

namespace {

// Calls found(pointer, name) for each "texture:NAME" string under j.
template <class F>
void findTextures(const nlohmann::json& j, const nlohmann::json::json_pointer& pointer, F&& found) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // The 8 is the length of "texture:", so "texture:door" yields "door"; a bare "texture:"
        // yields an empty name, which textureFile refuses.
        if (s.rfind("texture:", 0) == 0) found(pointer.to_string(), s.substr(8));
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) findTextures(*it, pointer / it.key(), found);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) findTextures(j[i], pointer / i, found);
    }
}

}  // namespace

void checkTextures(const ContentLibrary& library, std::vector<ContentProblem>& problems) {
    const fs::path& dir = library.dir();
    std::map<std::string, std::string> verdicts;  // name -> problem ("" when it loads); each file read once
    auto check = [&](const std::string& file) {
        std::ifstream in(dir / file, std::ios::binary);
        if (!in) return;  // the scene check already says so
        // The flags turn exceptions off, so bad JSON comes back as a discarded value, and let
        // comments through.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
        if (j.is_discarded()) return;  // likewise
        findTextures(j, nlohmann::json::json_pointer(), [&](const std::string& pointer, const std::string& name) {
            auto it = verdicts.find(name);
            if (it == verdicts.end()) {
                std::string verdict;
                auto path = textureFile(dir, name);
                RgbaImage image;
                std::string why;
                if (!path) verdict = "'" + name + "' is not a texture name";
                else if (std::error_code ec; !fs::is_regular_file(*path, ec))
                    verdict = "texture '" + name + "': no file textures/" + name + ".png";
                else if (!decodePng(*path, image, why))
                    verdict = "texture '" + name + "': textures/" + name + ".png " + why;
                it = verdicts.emplace(name, verdict).first;
            }
            // The verdict is cached but reported per use: one missing picture named in three
            // places gives three problems, each with its own pointer.
            if (!it->second.empty()) problems.push_back({file, pointer, it->second});
        });
    };
    for (const auto& name : library.sceneNames()) check("scenes/" + name + ".json");
    for (const auto& name : library.templateNames()) check("templates/" + name + ".json");
}

}  // namespace cl
