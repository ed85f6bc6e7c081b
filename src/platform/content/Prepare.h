#pragma once
// Inside the content loader: parsed files and the preparation of blueprints. Not for game code.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"

namespace cl {

// One parsed content file.
struct ContentDoc {
    std::string file;  // label for messages: "templates/stop.json"
    Json json;
    std::optional<ContentProblem> problem;  // set when the file could not be read or parsed
    ~ContentDoc() { releaseJson(json); }
};

std::shared_ptr<ContentDoc> parseContentDoc(std::string file, std::string_view text);

// Finds a template's parsed file by name; nullptr when there is no such template.
using TemplateLoader = std::function<std::shared_ptr<const ContentDoc>(const std::string& name)>;

// Names of scenes ("Main_MenuScene") and templates ("ui/button"): letters, digits, "_", "-",
// ".", " " and, for templates, "/" between parts; never "..", never a leading "/".
bool validSceneName(std::string_view name);
bool validTemplateName(std::string_view name);

// A scene file ({"objects": [...]}) or a template on its own (templateName set, doc unused).
// The scene's values are emptied as they are read: the doc serves one preparation.
std::unique_ptr<SceneBlueprint> prepareBlueprint(ContentDoc* sceneDoc, const std::string& templateName,
                                                 const TemplateLoader& loader, const TypeRegistry& types,
                                                 std::vector<ContentProblem>& problems,
                                                 std::string_view onlyType = {});

// Builds nodes [next, next + maxObjects); resolves references and ends the batch on the last slice.
bool buildBlueprint(Engine& engine, SceneBlueprint& bp, SceneObject parent, std::size_t maxObjects);

}  // namespace cl
