/*
 * Reads scenes and templates from a content folder, turns them into blueprints and builds engine
 * objects from those. A scene's text is read, parsed and handed to prepareBlueprint, which fetches
 * templates through a loader backed by a cache shared under a mutex; build then makes the objects
 * in an engine. Faults in content are gathered as a list of problems, which the callers log or
 * print. installContent connects all this to an engine's scene manager, while checkContent runs
 * the same preparation without an engine and reports what it finds.
 */
#include "platform/content/ContentLibrary.h"
#include "platform/content/TextureFiles.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>

#include "platform/ads/HouseAdDesigns.h"
#include "platform/content/Prepare.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

namespace fs = std::filesystem;

namespace {

// Content files are small; anything this large is a mistake, not a scene.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Reads a whole file into out, or returns false with a short reason in error. The filesystem calls
// take an error_code, so a missing or unreadable file comes back as a reason and not as an
// exception.
bool readText(const fs::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    auto size = fs::file_size(file, ec);
    // A failed file_size returns the largest uintmax_t, which would also pass for too large, so
    // the message is chosen by ec. A file of exactly 64 << 20 = 67108864 bytes is still accepted.
    if (ec || size > kMaxFileBytes) {
        error = ec ? "cannot read the file" : "file larger than 64 MB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    // Read straight into a string of the file's size: a scene is megabytes, and a string stream
    // would copy it twice on the way.
    out.resize(static_cast<std::size_t>(size));
    in.read(out.data(), static_cast<std::streamsize>(size));
    // A file that shrank since its size was taken gives fewer bytes; cutting to gcount drops the
    // zero bytes resize put at the end. Such a short read sets eofbit and failbit but not badbit,
    // so it counts as success.
    out.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot read the file";
        return false;
    }
    // A file that grew since its size was taken: the rest as it comes.
    if (in.gcount() == static_cast<std::streamsize>(size) && in.peek() != std::char_traits<char>::eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        out += std::move(rest).str();
    }
    return true;
}

}  // namespace

// State behind the library. The constructor sets dir, loader and types, and the methods here then
// just read them; the template cache changes later, even in const methods, and is what the mutex
// guards.
struct ContentLibrary::Impl {
    fs::path dir;
    mutable std::mutex mutex;
    // Parsed templates by name, including those whose file exists but could not be read. Entries
    // stay once made, so a template file edited afterwards is not read again by the same library.
    mutable std::map<std::string, std::shared_ptr<const ContentDoc>> templates;
    TemplateLoader loader;
    std::shared_ptr<const TypeRegistry> types;

    // Gives the cached document of a template, reading it at first use. The lock is not held while
    // reading and parsing, so threads do not wait for each other's files; two of them may
    // therefore parse the same template at once.
    std::shared_ptr<const ContentDoc> templateDoc(const std::string& name) const {
        {
            std::lock_guard lock(mutex);
            if (auto it = templates.find(name); it != templates.end()) return it->second;
        }
        std::string label = "templates/" + name + ".json";
        std::string text, error;
        if (!readText(dir / "templates" / (name + ".json"), text, error)) {
            std::error_code ec;
            // Null stands for a file that does not exist, while one that exists but cannot be read
            // gives a document carrying the problem. A null is not cached, so a file added later
            // is found at the next request.
            if (!fs::exists(dir / "templates" / (name + ".json"), ec)) return nullptr;
            auto doc = std::make_shared<ContentDoc>();
            doc->file = label;
            doc->problem = ContentProblem{label, "", error};
            return doc;
        }
        std::shared_ptr<const ContentDoc> doc = parseContentDoc(label, text);
        std::lock_guard lock(mutex);
        // If another thread stored this template in the meantime, emplace keeps that entry and the
        // document parsed here is dropped, so both callers share one document.
        return templates.emplace(name, std::move(doc)).first->second;
    }

    // The path shared by prepareScene, prepareSceneComponents and FileSceneSource. A bad name or
    // an unreadable file adds a problem and returns null. The report function may be empty and is
    // tested before each call; an empty onlyType is the default for a whole scene.
    std::unique_ptr<SceneBlueprint> sceneFile(const std::string& name, std::vector<ContentProblem>& problems,
                                              const std::function<void(float)>& report,
                                              std::string_view onlyType = {}) const {
        std::string label = "scenes/" + name + ".json";
        if (!validSceneName(name)) {
            problems.push_back({label, "", "'" + name + "' is not a scene name"});
            return nullptr;
        }
        std::shared_ptr<ContentDoc> doc;
        {
            // The text goes as soon as it is parsed: a big scene's file and its tree need not both stay.
            std::string text, error;
            if (!readText(dir / "scenes" / (name + ".json"), text, error)) {
                problems.push_back({label, "", error});
                return nullptr;
            }
            if (report) report(0.3f);
            doc = parseContentDoc(label, text);
        }
        if (report) report(0.6f);
        // The parsed scene is owned by this function and goes when it returns, while templates the
        // loader supplies stay in the cache.
        auto bp = prepareBlueprint(doc.get(), "", loader, *types, problems, onlyType);
        if (report) report(1.0f);
        return bp;
    }
};

ContentLibrary::ContentLibrary(fs::path contentDir, std::shared_ptr<const TypeRegistry> types)
    : impl_(std::make_unique<Impl>()) {
    impl_->dir = std::move(contentDir);
    // Without a registry an empty one takes its place, so the places that dereference types need
    // no null test.
    impl_->types = types ? std::move(types) : std::make_shared<const TypeRegistry>();
    Impl* impl = impl_.get();
    // The loader holds a plain pointer to the Impl that contains it. Impl sits on the heap and
    // keeps its address, and a shared pointer here would make it own itself.
    impl_->loader = [impl](const std::string& name) { return impl->templateDoc(name); };
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ContentLibrary::~ContentLibrary() = default;

const fs::path& ContentLibrary::dir() const { return impl_->dir; }

// The name is tested before a path is made from it, so an invalid name never reaches the file
// system. An error while looking counts as no scene.
bool ContentLibrary::sceneExists(const std::string& name) const {
    std::error_code ec;
    return validSceneName(name) && fs::is_regular_file(impl_->dir / "scenes" / (name + ".json"), ec);
}

bool ContentLibrary::templateExists(const std::string& name) const {
    std::error_code ec;
    return validTemplateName(name) && fs::is_regular_file(impl_->dir / "templates" / (name + ".json"), ec);
}

// Lists the scene files directly in the folder, without their extension. A missing folder gives an
// empty list. Directory order is unspecified, so sorting keeps the result the same from run to
// run.
std::vector<std::string> ContentLibrary::sceneNames() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(impl_->dir / "scenes", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Unlike scenes, templates may lie in subfolders, and the folder is part of the name:
// templates/props/box.json becomes "props/box", with forward slashes on every platform.
std::vector<std::string> ContentLibrary::templateNames() const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path root = impl_->dir / "templates";
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path rel = it->path().lexically_relative(root);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the scene names in build order. A file that cannot be read or parsed, or has the wrong
// shape, yields an empty list; a fault in a single entry is reported and the rest is still read.
std::vector<std::string> ContentLibrary::readBuildList(std::vector<ContentProblem>& problems) const {
    const std::string label = "build.json";
    std::vector<std::string> names;
    std::string text, error;
    if (!readText(impl_->dir / "build.json", text, error)) {
        problems.push_back({label, "", error});
        return names;
    }
    auto doc = parseContentDoc(label, text);
    if (doc->problem) {
        problems.push_back(*doc->problem);
        return names;
    }
    const Json& j = doc->json;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        problems.push_back({label, "", "expected {\"scenes\": [NAME, ...]}"});
        return names;
    }
    for (auto& [key, v] : j.items())
        if (key != "scenes") problems.push_back({label, "/" + key, "unknown key '" + key + "'"});
    const Json& list = j["scenes"];
    // Every entry keeps its place, so that the build indices stay as written.
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string ptr = "/scenes/" + std::to_string(i);
        if (!list[i].is_string()) {
            problems.push_back({label, ptr, "expected a scene name"});
            // An empty name holds the place of an entry that is not a string: ["menu", 5, "level"]
            // gives "menu", "", "level", and "level" keeps index 2.
            names.emplace_back();
            continue;
        }
        std::string name = list[i].get<std::string>();
        // The search covers the entries before this one, so for ["a", "b", "a"] the third is
        // reported as already at index 0. The tests form one chain, so an entry gets at most one
        // problem here.
        auto first = std::find(names.begin(), names.end(), name);
        if (first != names.end()) {
            problems.push_back({label, ptr, str("scene '", name, "' is already in the build list at index ",
                                                first - names.begin())});
        } else if (!validSceneName(name)) {
            problems.push_back({label, ptr, "'" + name + "' is not a scene name"});
        } else if (!sceneExists(name)) {
            problems.push_back({label, ptr, "scene '" + name + "' has no file scenes/" + name + ".json"});
        }
        // Repeated, invalid and missing names are added too, since leaving one out would shift the
        // indices after it.
        names.push_back(std::move(name));
    }
    return names;
}

std::unique_ptr<SceneBlueprint> ContentLibrary::prepareScene(const std::string& name,
                                                             std::vector<ContentProblem>& problems) const {
    return impl_->sceneFile(name, problems, {});
}

std::unique_ptr<SceneBlueprint> ContentLibrary::prepareSceneComponents(const std::string& name, std::string_view type,
                                                                       std::vector<ContentProblem>& problems) const {
    return impl_->sceneFile(name, problems, {}, type);
}

// The text comes from the caller and no scene file is opened; file serves as the label in
// problems. Templates it uses still come from this library's folder.
std::unique_ptr<SceneBlueprint> ContentLibrary::prepareSceneText(const std::string& file, std::string_view text,
                                                                 std::vector<ContentProblem>& problems) const {
    auto doc = parseContentDoc(file, text);
    return prepareBlueprint(doc.get(), "", impl_->loader, *impl_->types, problems);
}

std::unique_ptr<SceneBlueprint> ContentLibrary::prepareTemplate(const std::string& name,
                                                                std::vector<ContentProblem>& problems) const {
    return prepareBlueprint(nullptr, name, impl_->loader, *impl_->types, problems);
}

// Builds the blueprint with its full node count as the limit passed on, then returns the objects
// of the nodes without a parent in the blueprint. A finished blueprint yields an empty list, so it
// cannot be built twice through here.
std::vector<SceneObject> ContentLibrary::build(Engine& engine, SceneBlueprint& bp, SceneObject parent) const {
    if (bp.finished) return {};
    buildBlueprint(engine, bp, parent, bp.nodes.size());
    std::vector<SceneObject> roots;
    // nodes and built run in parallel: built[i] is the object made for nodes[i], and a negative
    // parent marks a root.
    for (std::size_t i = 0; i < bp.nodes.size(); ++i)
        if (bp.nodes[i].parent < 0) roots.push_back(bp.built[i]);
    return roots;
}

// Common part of both instantiate overloads. Without a pose the blueprint's own rootPose stays. If
// preparation fails, the problems are logged and an empty SceneObject returns; otherwise the first
// root does.
SceneObject ContentLibrary::copyTemplate(Engine& engine, const std::string& templateName, SceneObject parent,
                                         std::optional<std::pair<glm::vec3, glm::quat>> pose) const {
    std::vector<ContentProblem> problems;
    auto bp = prepareTemplate(templateName, problems);
    if (!bp) {
        for (auto& p : problems) log::error(p.text());
        log::error(str("cannot copy template '", templateName, "'"));
        return {};
    }
    // Placed before the batch ends, so that its first start steps see where it stands.
    if (pose) bp->rootPose = *pose;
    auto roots = build(engine, *bp, parent);
    return roots.empty() ? SceneObject{} : roots.front();
}

SceneObject ContentLibrary::instantiate(Engine& engine, const std::string& templateName, SceneObject parent) const {
    return copyTemplate(engine, templateName, parent, std::nullopt);
}

SceneObject ContentLibrary::instantiate(Engine& engine, const std::string& templateName, glm::vec3 position,
                                        glm::quat rotation, SceneObject parent) const {
    return copyTemplate(engine, templateName, parent, std::make_pair(position, rotation));
}

// --- the scene manager on files ---------------------------------------------------------------------

namespace {

// Carries a blueprint from prepare to build through the scene manager's general PreparedScene
// type.
class PreparedBlueprint : public PreparedScene {
public:
    std::unique_ptr<SceneBlueprint> blueprint;
};

class FileSceneSource : public SceneSource {
public:
    FileSceneSource(std::shared_ptr<const ContentLibrary> library, const ContentLibrary::Impl& impl, std::string name)
        : library_(std::move(library)), impl_(impl), name_(std::move(name)) {}

    std::unique_ptr<PreparedScene> prepare(const std::function<void(float)>& report, std::string& error) override {
        std::vector<ContentProblem> problems;
        auto bp = impl_.sceneFile(name_, problems, report);
        if (!bp) {
            // The same lines the content check prints.
            for (auto& p : problems) log::error(p.text());
            // A single problem is passed on in full; with several, say 3, the error gives the
            // number and points to the lines just logged.
            error = problems.size() == 1 ? problems.front().text()
                                         : str(problems.size(), " problems in its content (listed above)");
            return nullptr;
        }
        auto out = std::make_unique<PreparedBlueprint>();
        out->blueprint = std::move(bp);
        return out;
    }

    void build(Engine& engine, PreparedScene& prepared) override {
        // The cast is unchecked: prepared must be an object that this class's prepare made.
        auto& p = static_cast<PreparedBlueprint&>(prepared);
        if (p.blueprint) library_->build(engine, *p.blueprint);
    }

private:
    std::shared_ptr<const ContentLibrary> library_;  // outlives a preparation still running
    // Belongs to library_, whose shared ownership keeps this reference valid.
    const ContentLibrary::Impl& impl_;
    std::string name_;
};

}  // namespace

// Sets up the library as an engine service, then the build list, the scene resolver and the clone
// remapper. Problems in the build list are logged and do not stop the setup.
ContentLibrary& installContent(Engine& engine, fs::path contentDir) {
    std::shared_ptr<const TypeRegistry> types = sharedTypeRegistry(engine);
    auto library = std::make_shared<ContentLibrary>(std::move(contentDir), types);
    ContentLibrary& ref = engine.services().set<ContentLibrary>(library);
    std::vector<ContentProblem> problems;
    std::vector<std::string> list = ref.readBuildList(problems);
    for (auto& p : problems) log::error(p.text());
    engine.scenes().setBuildList(std::move(list));
    std::shared_ptr<const ContentLibrary> shared = library;
    // The resolver shares ownership of the library and looks for the file at each call, so a scene
    // file added while running can be found. A null result means there is no such scene.
    engine.scenes().setResolver([shared](const std::string& name) -> std::shared_ptr<SceneSource> {
        if (!shared->sceneExists(name)) return nullptr;
        return std::make_shared<FileSceneSource>(shared, shared->impl(), name);
    });
    engine.setCloneRemapper([types](Component& c, const CloneMap& m) { types->remapFields(c, m); });
    return ref;
}

ContentLibrary& content(Engine& engine) { return engine.service<ContentLibrary>(); }

// --- the checker ------------------------------------------------------------------------------------

int checkContent(const fs::path& contentDir, std::shared_ptr<const TypeRegistry> types, std::ostream& out,
                 const std::vector<ContentCheck>& more) {
    std::vector<ContentProblem> problems;
    ContentLibrary library(contentDir, std::move(types));
    std::error_code ec;
    // A missing folder is noted and the check goes on, so the unreadable build list is reported as
    // well.
    if (!fs::is_directory(contentDir, ec)) problems.push_back({contentDir.string(), "", "no content folder"});
    library.readBuildList(problems);
    auto scenes = library.sceneNames();
    // The blueprints are dropped at once; preparing them is what fills the list of problems.
    for (const auto& name : scenes) library.prepareScene(name, problems);
    auto templates = library.templateNames();
    for (const auto& name : templates) {
        // Scene names are tested inside sceneFile; prepareTemplate has no such test of its own, so
        // it is made here.
        if (!validTemplateName(name)) {
            problems.push_back({"templates/" + name + ".json", "", "'" + name + "' is not a template name"});
            continue;
        }
        library.prepareTemplate(name, problems);
    }
    checkHouseAdDesigns(contentDir, problems);
    for (const ContentCheck& check : more) check(contentDir, problems);
    checkTextures(library, problems);
    // A template's own fault shows once, however many scenes use it.
    std::set<std::string> printed;
    std::size_t count = 0;
    for (const auto& p : problems) {
        // Problems are compared by their full text, so four entries with the same text print one
        // line and add 1 to the count.
        if (!printed.insert(p.text()).second) continue;
        out << p.text() << '\n';
        ++count;
    }
    out << scenes.size() << " scenes, " << templates.size() << " templates: " << count << " problems\n";
    return count > 0 ? 1 : 0;
}

// --- template fields --------------------------------------------------------------------------------

bool FieldCodec<TemplateRef>::read(TemplateRef& out, const Json& j, ContentContext& ctx) {
    // Null is a valid value and means no template. On the error paths below, out keeps the name it
    // had.
    if (j.is_null()) {
        out.name.clear();
        return true;
    }
    if (!j.is_string()) {
        ctx.error("expected a template name");
        return false;
    }
    const std::string& name = j.get_ref<const std::string&>();
    if (!ctx.templateExists(name)) {
        ctx.error("no template '" + name + "'");
        return false;
    }
    out.name = name;
    return true;
}

SceneObject TemplateRef::instantiate(Engine& engine, SceneObject parent) const {
    if (name.empty()) {
        log::error("copy of a template field that names no template");
        return {};
    }
    return content(engine).instantiate(engine, name, parent);
}

}  // namespace cl
