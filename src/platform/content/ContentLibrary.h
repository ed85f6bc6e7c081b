#pragma once
// Scenes and templates as files under the content folder, loaded by name.
//
//   content/build.json              {"scenes": ["Splash_Scene", "Main_MenuScene", ...]}
//   content/scenes/NAME.json        {"objects": [ OBJECT, ... ]}
//   content/templates/PATH.json     OBJECT (its root); named by PATH: "stop", "ui/button"
//
// An OBJECT is {"name", "tag", "shown", "position", "rotation" ([x,y,z] degrees), "scale",
// "components": [{"type": "T", "enabled": bool, FIELD: VALUE, ...}], "children": [OBJECT, ...]}
// or a copy of a template with overrides: {"template": "stop", "name": "Stop2", ...}, where
// components match the template's by type (the k-th of a type overrides the k-th), children
// match by name ("Seat[1]" is the second Seat) and anything unmatched is added.
//
// Object paths: "/A/B[1]/C" from the scene roots; a path without the leading "/" is relative
// to the root of the template it is written in ("." is that root, ".." its parent), or to the
// scene roots when written in a scene file.
//
// Preparation (reading, template expansion, filling components, resolving references and
// checking) never touches an engine, so the scene manager runs it on its loader thread; the
// build afterwards only creates objects and hands them their components.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/content/SceneBlueprint.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class Engine;
class TypeRegistry;

struct ContentProblem {
    std::string file;     // relative to the content folder: "scenes/Main_MenuScene.json"
    std::string pointer;  // JSON pointer of the value at fault: "/objects/0/components/1/Speed"
    std::string message;
    std::string text() const { return file + ":" + pointer + ": " + message; }
};

class ContentLibrary {
public:
    // Content naming the component types of this registry.
    ContentLibrary(std::filesystem::path contentDir, std::shared_ptr<const TypeRegistry> types);
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    const std::filesystem::path& dir() const;

    // build.json's scene names in order; problems for a broken list, a duplicate, a missing file.
    std::vector<std::string> readBuildList(std::vector<ContentProblem>& problems) const;
    bool sceneExists(const std::string& name) const;
    bool templateExists(const std::string& name) const;
    std::vector<std::string> sceneNames() const;     // every scenes/*.json, sorted
    std::vector<std::string> templateNames() const;  // every templates/**/*.json, sorted

    // Thread-safe; nullptr when there are problems (all of them are added to problems).
    std::unique_ptr<SceneBlueprint> prepareScene(const std::string& name,
                                                 std::vector<ContentProblem>& problems) const;
    // Only the components of one type, with their references left unresolved: enough to read a
    // scene's settings (its level lists, say) without making all of it. It never builds.
    std::unique_ptr<SceneBlueprint> prepareSceneComponents(const std::string& name, std::string_view type,
                                                           std::vector<ContentProblem>& problems) const;
    // A scene from text, named `file` in messages (the fuzzer, tools).
    std::unique_ptr<SceneBlueprint> prepareSceneText(const std::string& file, std::string_view text,
                                                     std::vector<ContentProblem>& problems) const;
    // A template on its own; its paths from the scene root are resolved when it is built.
    std::unique_ptr<SceneBlueprint> prepareTemplate(const std::string& name,
                                                    std::vector<ContentProblem>& problems) const;

    // Builds the objects (roots under parent, or at the scene root) in one batch, so that every
    // first start step runs before any second step. Returns the roots. A blueprint builds once.
    std::vector<SceneObject> build(Engine& engine, SceneBlueprint& blueprint, SceneObject parent = {}) const;

    // A new copy of a template at run time (passengers, say); none, logged, when it is missing
    // or broken.
    SceneObject instantiate(Engine& engine, const std::string& templateName, SceneObject parent = {}) const;
    SceneObject instantiate(Engine& engine, const std::string& templateName, glm::vec3 position,
                            glm::quat rotation, SceneObject parent = {}) const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    SceneObject copyTemplate(Engine& engine, const std::string& templateName, SceneObject parent,
                             std::optional<std::pair<glm::vec3, glm::quat>> pose) const;
    std::unique_ptr<Impl> impl_;
};

// The library as an engine service: scene files found by name and build index, the build list
// from build.json, and template copies made with engine.instantiate keep their references inside.
// Content naming the engine's own types (typeRegistry(engine)).
ContentLibrary& installContent(Engine& engine, std::filesystem::path contentDir);
// The installed library (throws when installContent was not called).
ContentLibrary& content(Engine& engine);

// A further look at the files content names (clips, models, ...): adds what it finds to `problems`.
using ContentCheck = std::function<void(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems)>;

// Checks every scene, template and the build list without running anything, then runs `more`;
// prints each problem as FILE:POINTER: message and then "N scenes, M templates: K problems".
// 1 with problems, else 0.
int checkContent(const std::filesystem::path& contentDir, std::shared_ptr<const TypeRegistry> types,
                 std::ostream& out, const std::vector<ContentCheck>& more = {});

// A designer-set field naming a template: "PassengerTemplate": "passenger".
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string name) : name(std::move(name)) {}
    std::string name;
    bool empty() const { return name.empty(); }
    // A copy through the engine's installed content library.
    SceneObject instantiate(Engine& engine, SceneObject parent = {}) const;
    bool operator==(const TemplateRef&) const = default;
};

template <>
struct FieldCodec<TemplateRef> {
    static constexpr std::string_view label = "template";
    static bool read(TemplateRef& out, const Json& j, ContentContext& ctx);
    static void remap(TemplateRef&, const CloneMap&) {}
};

}  // namespace cl
