#include "platform/content/Prepare.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPath.h"

namespace cl {
namespace {

// Beyond these a file is refused rather than built: a template that copies itself ten times
// per level of ten levels would otherwise ask for ten billion objects.
constexpr int kMaxDepth = 64;
// Depth alone does not bound the size, since a shallow tree can be very wide, and the count alone
// would not bound the recursion over nested objects and templates.
constexpr std::size_t kMaxObjects = 100000;

// Where a value was written: a file and a step in the preparer's table of JSON pointer steps,
// spelled out only for a message (a big scene has a pointer for every value it holds).
struct Where {
    // An index into the preparer's list of file labels.
    int file = 0;
    int step = -1;  // -1: the file's root
};

// A JSON value with where it was written and what its relative paths start from.
struct Val {
    // Points into a document that has to live until filling is over. Null means the key was never
    // written, and the blueprint node then keeps its default.
    const Json* json = nullptr;
    Where where;
    int scope = -1;  // node the relative paths start from (-1: the scene roots)
};

// The field names are views of keys in the documents. They survive the emptying of values, because
// setting a value to null leaves its key in the parent object.
struct ProtoComp {
    std::string type;
    Where where;
    std::vector<std::pair<std::string_view, Val>> fields;  // in the order first written; keys in the JSON
};

// One object after all layers are merged: each value is the last one written, with the place and
// scope of that layer. The tree is linked by indices into the preparer's node list.
struct ProtoNode {
    int parent = -1;
    Where where;
    Val name, tag, shown, position, rotation, scale;
    std::vector<ProtoComp> comps;
    std::vector<int> children;
    std::string templateName;  // when this node is a template copy: its template
    Where instanceWhere;       //   and where the copy was asked for
};

// Escapes a key as JSON Pointer demands, so that a slash inside it is not taken for a step:
// "a/b~c" becomes "a~1b~0c".
std::string escapeKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}


// Checks each part between slashes. The loop runs one past the end so that the last part goes
// through the same branch: "ui/button" is tested as "ui" at index 2 and as "button" at index 9.
// "ui//x" fails on its empty middle part.
bool validName(std::string_view name, bool slashes) {
    if (name.empty() || name.size() > 200) return false;
    std::size_t partStart = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (i < name.size() && !slashes) return false;
            std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == ".." || part.front() == ' ' || part.back() == ' ')
                return false;
            partStart = i + 1;
            continue;
        }
        // isalnum is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ' ')) return false;
    }
    return true;
}

// How many components of each type an object has written so far: a handful of types, looked
// along rather than kept in a map of their own for every object of a scene.
class TypeCounts {
public:
    int next(std::string_view type) {
        for (auto& [t, n] : counts_)
            if (t == type) return n++;
        counts_.emplace_back(type, 1);
        return 0;
    }

private:
    std::vector<std::pair<std::string_view, int>> counts_;
};

class Preparer {
public:
    Preparer(const TemplateLoader& loader, const TypeRegistry& types, std::vector<ContentProblem>& problems,
             std::string_view onlyType)
        : loader_(loader), types_(types), problems_(problems), onlyType_(onlyType) {}

    std::unique_ptr<SceneBlueprint> scene(ContentDoc& doc) {
        int f = fileIndex(doc.file);
        Where root{f, -1};
        // Marks the one file whose values may be emptied after reading.
        sceneFile_ = f;
        if (doc.problem) {
            report(*doc.problem);
            return nullptr;
        }
        const Json& j = doc.json;
        if (!j.is_object()) {
            problem(root, "expected a scene: {\"objects\": [...]}");
            return nullptr;
        }
        // Unknown keys are reported without stopping, so the objects still get examined in the
        // same run.
        for (auto& [key, v] : j.items()) {
            if (key == "objects") continue;
            problem(at(root, key), "unknown key '" + key + "'");
        }
        auto it = j.find("objects");
        if (it == j.end() || !it->is_array()) {
            problem(at(root, "objects"), "expected a list of objects");
            return finish(doc.file, false);
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            Where w = at(at(root, "objects"), i);
            int n = newNode(-1, w);
            // A negative index means that the object limit is reached, which newNode has already
            // reported.
            if (n < 0) break;
            roots_.push_back(n);
            // Scope -1 makes relative paths written in the scene file start from the scene roots.
            // Depth counts from 1.
            apply(n, (*it)[i], w, -1, 1, false);
        }
        return finish(doc.file, false);
    }

    std::unique_ptr<SceneBlueprint> alone(const std::string& name) {
        Where w{fileIndex("templates/" + name + ".json"), -1};
        // The first node of this preparer, so the object limit cannot refuse it.
        int n = newNode(-1, w);
        roots_.push_back(n);
        // A temporary is enough: the name is copied where it is kept, and the values taken later
        // point into the loaded document.
        Json nameJson = name;
        applyTemplate(n, nameJson, w, 1);
        return finish("templates/" + name + ".json", true);
    }

private:
    // --- messages --------------------------------------------------------------------------------

    int fileIndex(const std::string& label) {
        // The same label gets the same index each time, which the comparisons with sceneFile_ rely
        // on.
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i] == label) return static_cast<int>(i);
        files_.push_back(label);
        return static_cast<int>(files_.size() - 1);
    }
    // One step of a pointer: a key (into the JSON, which outlives the preparation, or a literal)
    // or a list index.
    struct Step {
        const char* key = nullptr;  // null: a list index
        std::uint32_t size = 0;     // the key's length, or the index
        int parent = -1;
    };
    Where at(const Where& w, std::string_view key) {
        // Stores the key's address without copying the text, so callers pass a literal or a key
        // inside a document that is kept. A temporary string would dangle by the time a message is
        // spelled out.
        steps_.push_back(Step{key.data(), static_cast<std::uint32_t>(key.size()), w.step});
        return {w.file, static_cast<int>(steps_.size() - 1)};
    }
    Where at(const Where& w, std::size_t index) {
        steps_.push_back(Step{nullptr, static_cast<std::uint32_t>(index), w.step});
        return {w.file, static_cast<int>(steps_.size() - 1)};
    }
    std::string pointer(const Where& w) const {
        std::vector<int> chain;
        // Steps link from child to parent, so the chain is collected backwards and written in
        // reverse. The steps "objects", 0 and "name" give "/objects/0/name".
        for (int i = w.step; i >= 0; i = steps_[static_cast<std::size_t>(i)].parent) chain.push_back(i);
        std::string out;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Step& st = steps_[static_cast<std::size_t>(*it)];
            out += '/';
            out += st.key ? escapeKey(std::string_view(st.key, st.size)) : std::to_string(st.size);
        }
        return out;
    }
    std::string label(const Where& w) const { return files_[static_cast<std::size_t>(w.file)] + ":" + pointer(w); }

    void report(const ContentProblem& p) {
        // A repeated text is listed once but still counted, because the count alone decides
        // whether the result is null.
        if (seen_.insert(p.text()).second) problems_.push_back(p);
        ++count_;
    }
    void problem(const Where& w, std::string message) {
        report(ContentProblem{files_[static_cast<std::size_t>(w.file)], pointer(w), std::move(message)});
    }

    // --- expansion: the tree with templates applied, every value with its origin ---------------------

    int newNode(int parent, const Where& w) {
        // The limit is reported once. The flag then stops the loops that add objects and makes
        // finish skip the filling.
        if (nodes_.size() >= kMaxObjects) {
            if (!tooMany_) problem(w, "more than " + std::to_string(kMaxObjects) + " objects");
            tooMany_ = true;
            return -1;
        }
        ProtoNode n;
        n.parent = parent;
        n.where = w;
        nodes_.push_back(std::move(n));
        int id = static_cast<int>(nodes_.size() - 1);
        if (parent >= 0) nodes_[static_cast<std::size_t>(parent)].children.push_back(id);
        return id;
    }

    // Lays a template under a node. Whatever goes wrong here is reported at the place that asked
    // for the copy, except a fault in the template file itself, which is reported as its own.
    void applyTemplate(int node, const Json& nameJson, const Where& w, int depth) {
        if (!nameJson.is_string()) {
            problem(w, "expected a template name");
            return;
        }
        const std::string& name = nameJson.get_ref<const std::string&>();
        if (!validTemplateName(name)) {
            problem(w, "'" + name + "' is not a template name");
            return;
        }
        // The stack holds the templates being applied right now, so a copying b copying a gives
        // "template cycle: a -> b -> a". Two siblings copying the same template are fine, as the
        // name is popped after each.
        if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
            std::string cycle;
            for (auto& s : stack_) cycle += s + " -> ";
            problem(w, "template cycle: " + cycle + name);
            return;
        }
        std::shared_ptr<const ContentDoc> doc = loader_(name);
        if (!doc) {
            problem(w, "no template '" + name + "'");
            return;
        }
        if (doc->problem) {
            report(*doc->problem);
            return;
        }
        // Keeps the document alive as long as the preparer, since the nodes point into its JSON.
        docs_.push_back(doc);
        if (fileIndex(doc->file) == sceneFile_) sceneFile_ = -1;  // a template by the scene's name: keep both
        ProtoNode& n = nodes_[static_cast<std::size_t>(node)];
        // Only the first template is noted. When a template's root is itself a copy of another,
        // messages name the outer one, which is the copy that was written at that place.
        if (n.templateName.empty()) {
            n.templateName = name;
            n.instanceWhere = w;
        }
        stack_.push_back(name);
        // The node becomes the scope of what the template says, so its relative paths start at its
        // own root, while overrides keep the scope of the file they stand in. The depth grows here
        // too, so a long chain of templates also meets the depth limit.
        apply(node, doc->json, Where{fileIndex(doc->file), -1}, node, depth + 1, false);
        stack_.pop_back();
    }

    // Applies one object's keys to node: its template first, then the keys as overrides.
    // matched: node is an existing child picked by its name, which therefore stays.
    void apply(int node, const Json& j, const Where& w, int scope, int depth, bool matched) {
        if (depth > kMaxDepth) {
            problem(w, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
            return;
        }
        if (!j.is_object()) {
            problem(w, "expected an object");
            return;
        }
        if (auto it = j.find("template"); it != j.end()) applyTemplate(node, *it, at(w, "template"), depth);
        if (tooMany_) return;
        const std::size_t baseChildren = nodes_[static_cast<std::size_t>(node)].children.size();
        const std::size_t baseComps = nodes_[static_cast<std::size_t>(node)].comps.size();
        TypeCounts compSeen;
        // The members themselves, in their order: the library's items() makes a proxy with a
        // string of its own for every step.
        for (auto& [key, v] : j.get_ref<const Json::object_t&>()) {
            const std::string_view k = key;  // sizes compared first
            Where kw = at(w, key);
            ProtoNode& n = nodes_[static_cast<std::size_t>(node)];
            Val val{&v, kw, scope};
            if (k == "template") {
                continue;
            } else if (k == "name") {
                if (matched) continue;
                if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                    problem(kw, "expected a name");
                } else if (v.get_ref<const std::string&>().find('/') != std::string::npos) {
                    problem(kw, "a name cannot hold '/'");
                } else {
                    std::string_view base;
                    int k = 0;
                    if (splitIndexed(v.get_ref<const std::string&>(), base, k))
                        problem(kw, "a name ending in [k] only picks a template's child to override");
                    else
                        n.name = val;
                }
            } else if (k == "tag") {
                n.tag = val;
            } else if (k == "shown") {
                n.shown = val;
            } else if (k == "position") {
                n.position = val;
            } else if (k == "rotation") {
                n.rotation = val;
            } else if (k == "scale") {
                n.scale = val;
            } else if (k == "components") {
                if (!v.is_array()) {
                    problem(kw, "expected a list of components");
                    continue;
                }
                for (std::size_t i = 0; i < v.size(); ++i) applyComponent(node, v[i], at(kw, i), scope, baseComps, compSeen);
            } else if (k == "children") {
                if (!v.is_array()) {
                    problem(kw, "expected a list of objects");
                    continue;
                }
                for (std::size_t i = 0; i < v.size() && !tooMany_; ++i)
                    applyChild(node, v[i], at(kw, i), scope, depth, baseChildren);
            } else {
                problem(kw, "unknown key '" + key + "'");
            }
        }
    }

    void applyComponent(int node, const Json& c, const Where& cw, int scope, std::size_t baseComps,
                        TypeCounts& seen) {
        if (!c.is_object()) {
            problem(cw, "expected a component {\"type\": TYPE, ...}");
            return;
        }
        auto t = c.find("type");
        if (t == c.end() || !t->is_string()) {
            problem(at(cw, "type"), "expected the component's type name");
            return;
        }
        const std::string& type = t->get_ref<const std::string&>();
        auto& comps = nodes_[static_cast<std::size_t>(node)].comps;
        // The k-th component of a type overrides the template's k-th of that type.
        int k = seen.next(type);
        std::size_t match = comps.size();
        for (std::size_t i = 0, found = 0; i < baseComps; ++i) {
            if (comps[i].type != type) continue;
            if (static_cast<int>(found++) == k) {
                match = i;
                break;
            }
        }
        if (match == comps.size()) comps.push_back(ProtoComp{type, cw, {}});
        ProtoComp& pc = comps[match];
        for (auto& [key, v] : c.get_ref<const Json::object_t&>()) {
            if (std::string_view(key) == "type") continue;
            Val val{&v, at(cw, key), scope};
            // A component has a handful of fields: a look along them beats a map for each.
            std::string_view name = key;
            auto same = std::find_if(pc.fields.begin(), pc.fields.end(),
                                     [name](const auto& f) { return f.first == name; });
            if (same == pc.fields.end()) pc.fields.emplace_back(name, val);
            else same->second = val;
        }
    }

    void applyChild(int node, const Json& c, const Where& cw, int scope, int depth, std::size_t baseChildren) {
        if (!c.is_object()) {
            problem(cw, "expected an object");
            return;
        }
        int target = -1;
        auto nameIt = c.find("name");
        // An entry with a template is a new child even if an existing one has the same name; only
        // entries without one can override.
        if (!c.contains("template") && nameIt != c.end() && nameIt->is_string()) {
            std::string_view want = nameIt->get_ref<const std::string&>();
            int k = 0;
            bool indexed = splitIndexed(want, want, k);
            const auto& kids = nodes_[static_cast<std::size_t>(node)].children;
            for (std::size_t i = 0; i < baseChildren && i < kids.size(); ++i) {
                const Val& nm = nodes_[static_cast<std::size_t>(kids[i])].name;
                // The stored names have passed the string test in apply, so get_ref cannot throw
                // here.
                if (!nm.json || nm.json->get_ref<const std::string&>() != want) continue;
                // Counts down over children of the wanted name. For "Seat[1]" k is 1: the first
                // Seat lowers it to 0 and is passed over, the second is taken.
                if (k-- > 0) continue;
                target = kids[i];
                break;
            }
            // An index states that the child must exist, so a miss is an error. A plain name
            // without a match simply adds a child.
            if (indexed && target < 0) {
                problem(at(cw, "name"), "no child '" + nameIt->get<std::string>() + "' to override");
                return;
            }
        }
        if (target >= 0) {
            apply(target, c, cw, scope, depth + 1, true);
            return;
        }
        int n = newNode(node, cw);
        if (n >= 0) apply(n, c, cw, scope, depth + 1, false);
    }

    // --- filling: components made and their fields read -------------------------------------------

    class Filler : public ContentContext {
    public:
        // The context given to field codecs. The caller sets where and scope before each read, and
        // errors or references raised during that read take their place from them.
        explicit Filler(Preparer& p) : p_(p) {}
        Where where;
        int scope = -1;  // flat index
        void error(const std::string& message) override { p_.problem(where, message); }
        // Without an accepts function the reference is satisfied by the object alone;
        // laterComponent sets one and so also needs a matching component.
        void laterObject(const std::string& path, std::function<void(SceneObject)> done) override {
            BlueprintRef r;
            r.scope = scope;
            r.path = path;
            r.doneObject = std::move(done);
            p_.addRef(std::move(r), where);
        }
        void laterComponent(const std::string& path, std::string_view typeName,
                            std::function<bool(Component*)> accepts,
                            std::function<void(Component*)> done) override {
            BlueprintRef r;
            r.scope = scope;
            r.path = path;
            r.typeName = std::string(typeName);
            r.accepts = std::move(accepts);
            r.doneComponent = std::move(done);
            p_.addRef(std::move(r), where);
        }
        bool templateExists(const std::string& name) const override {
            // A template that exists but is broken also counts as existing, since the loader
            // returns a document for it.
            return validTemplateName(name) && p_.loader_(name) != nullptr;
        }
        const TypeRegistry* registry() const override { return &p_.types_; }

    private:
        Preparer& p_;
    };

    void addRef(BlueprintRef r, const Where& w) {
        // The blueprint outlives the preparer's tables, so it gets the place as text. The compact
        // form goes into refWhere_, which must stay in step with refs, index for index.
        r.where = label(w);
        bp_->refs.push_back(std::move(r));
        refWhere_.push_back(w);
    }

    template <class T>
    void readTransform(const Val& v, T& out, Filler& ctx) {
        // A key that was not written leaves the blueprint's default untouched.
        if (!v.json) return;
        ctx.where = v.where;
        FieldCodec<T>::read(out, *v.json, ctx);
        release(v);
    }

    // A value of the scene's own file is read once, so it goes once read: the tree of a big
    // scene shrinks while its objects fill. (Templates' values are shared by all their copies.)
    void release(const Val& v) {
        if (v.json && v.where.file == sceneFile_) releaseJson(const_cast<Json&>(*v.json));
    }

    void fill(int proto, int parentFlat) {
        const int flat = static_cast<int>(bp_->nodes.size());
        protoToFlat_[static_cast<std::size_t>(proto)] = flat;
        flatToProto_.push_back(proto);
        bp_->nodes.emplace_back();
        if (parentFlat >= 0) bp_->nodes[static_cast<std::size_t>(parentFlat)].children.push_back(flat);
        const ProtoNode& pn = nodes_[static_cast<std::size_t>(proto)];
        BlueprintNode& bn = bp_->nodes.back();
        bn.parent = parentFlat;
        Filler ctx(*this);
        if (pn.name.json) bn.name = pn.name.json->get<std::string>();
        else problem(pn.where, "object without a name");
        release(pn.name);
        readTransform(pn.tag, bn.tag, ctx);
        readTransform(pn.shown, bn.shown, ctx);
        readTransform(pn.position, bn.position, ctx);
        readTransform(pn.rotation, bn.rotation, ctx);
        readTransform(pn.scale, bn.scale, ctx);
        for (const ProtoComp& pc : pn.comps) {
            const TypeInfo* type = types_.find(pc.type);
            if (!type) {
                problem(at(pc.where, "type"), "unknown component type '" + pc.type + "'");
                continue;
            }
            if (!onlyType_.empty() && pc.type != onlyType_) continue;
            std::unique_ptr<Component> comp = type->create();
            for (const auto& [key, val] : pc.fields) {
                ctx.where = val.where;
                ctx.scope = val.scope < 0 ? -1 : protoToFlat_[static_cast<std::size_t>(val.scope)];
                if (key == "enabled") {
                    auto* b = dynamic_cast<Behaviour*>(comp.get());
                    if (!b) problem(val.where, pc.type + " cannot be enabled or disabled");
                    else if (!val.json->is_boolean()) problem(val.where, "expected true or false");
                    else b->setEnabled(val.json->get<bool>());
                    continue;
                }
                const FieldInfo* field = type->field(key);
                if (!field) {
                    problem(val.where, "unknown field '" + std::string(key) + "' of " + pc.type);
                    continue;
                }
                field->read(comp.get(), *val.json, ctx);
                release(val);
            }
            // Attached in the build, components keep their addresses: references point at them now.
            bp_->nodes[static_cast<std::size_t>(flat)].components.push_back(std::move(comp));
        }
        // Read: what is left of the node is its place in the tree and its name for messages.
        std::vector<int> kids = std::move(nodes_[static_cast<std::size_t>(proto)].children);
        std::vector<ProtoComp>().swap(nodes_[static_cast<std::size_t>(proto)].comps);
        // Scopes point at nodes filled earlier (a copy's root comes before what it holds).
        bp_->nodes[static_cast<std::size_t>(flat)].children.reserve(kids.size());
        for (int c : kids) fill(c, flat);
    }

    // --- references --------------------------------------------------------------------------------

    // The node a path names, -1 for none; escaped: the path leaves the subtree of its scope.
    int resolve(int scope, const std::string& path, bool& escaped) const {
        escaped = false;
        if (path.empty()) return -1;
        const auto& nodes = bp_->nodes;
        // atRoots stands for the place above all scene roots, which has no node; cur is -1 there.
        bool atRoots = path.front() == '/' || scope < 0;
        if (path.front() == '/') escaped = true;
        int cur = atRoots ? -1 : scope;
        int depthBelowScope = 0;
        bool found = forEachPathSegment(path, [&](const PathSegment& s) {
            if (s.parent) {
                if (atRoots) return false;
                // Goes up for a name and down for "..". "A/.." goes to 1 and back to 0 and stays
                // inside, while "../B" reaches -1 and leaves. Once set, the flag stays set even if
                // the path comes back in.
                if (--depthBelowScope < 0) escaped = true;
                cur = nodes[static_cast<std::size_t>(cur)].parent;
                atRoots = cur < 0;
                return true;
            }
            auto it = byName_.find({atRoots ? -1 : cur, s.name});
            // The index picks among siblings of the same name, so "Seat[1]" needs at least two of
            // them.
            if (it == byName_.end() || s.index >= static_cast<int>(it->second.size())) return false;
            cur = it->second[static_cast<std::size_t>(s.index)];
            atRoots = false;
            ++depthBelowScope;
            return true;
        });
        // A path that ends above the roots, such as ".." from a root, names no object.
        return found && !atRoots ? cur : -1;
    }

    // Where a reference that leaves its template was met: the copy that placed the template.
    std::string via(int flatScope) const {
        const ProtoNode& pn = nodes_[static_cast<std::size_t>(flatToProto_[static_cast<std::size_t>(flatScope)])];
        if (pn.templateName.empty()) return "";
        return " (in the copy of '" + pn.templateName + "' at " + label(pn.instanceWhere) + ")";
    }

    void resolveRefs(bool templateAlone) {
        for (std::size_t i = 0; i < bp_->refs.size(); ++i) {
            BlueprintRef& r = bp_->refs[i];
            const Where& w = refWhere_[i];
            bool escaped = false;
            int target = resolve(r.scope, r.path, escaped);
            // A template prepared alone has no surroundings, so any path leaving it is put off,
            // even one that would find something here.
            if (templateAlone && escaped) {
                r.atBuild = true;  // the scene it lands in decides
                continue;
            }
            // The copy is named only for paths that leave their template: whether those find
            // anything depends on where the copy stands.
            std::string context = escaped && r.scope >= 0 ? via(r.scope) : "";
            if (target < 0) {
                problem(w, "no object at '" + r.path + "'" + context);
                continue;
            }
            r.node = target;
            // A reference to an object is complete with its node; only component references go on.
            if (!r.accepts) continue;
            for (auto& c : bp_->nodes[static_cast<std::size_t>(target)].components) {
                // The first component accepted wins when the object has several that fit.
                if (r.accepts(c.get())) {
                    r.component = c.get();
                    break;
                }
            }
            if (!r.component) problem(w, "'" + r.path + "' has no " + r.typeName + " component" + context);
        }
    }

    std::unique_ptr<SceneBlueprint> finish(const std::string& file, bool templateAlone) {
        bp_ = std::make_unique<SceneBlueprint>();
        bp_->label = file;
        // With too many objects the problem is already counted, so filling is skipped and null is
        // returned below.
        if (!tooMany_) {
            protoToFlat_.assign(nodes_.size(), -1);
            // Filling adds at most one blueprint node per expanded node, so this list does not
            // have to regrow.
            bp_->nodes.reserve(nodes_.size());
            for (int r : roots_) fill(r, -1);
            // Some components only, for reading their settings: the references can wait for a
            // whole preparation, and the blueprint never builds.
            if (!onlyType_.empty()) {
                // Its references stay unresolved, so the mark keeps build from creating objects
                // from it.
                bp_->finished = true;
                if (count_ > 0) return nullptr;
                return std::move(bp_);
            }
            // Same-named siblings in order, so that a path costs the same in a crowd of thousands.
            for (std::size_t i = 0; i < bp_->nodes.size(); ++i) {
                const BlueprintNode& n = bp_->nodes[i];
                // Must wait until filling is done: the keys are views of names stored in the
                // blueprint's nodes. Walking in flat order lists siblings as they were written,
                // which gives the index in a path its meaning.
                byName_[{n.parent, n.name}].push_back(static_cast<int>(i));
            }
            resolveRefs(templateAlone);
        }
        if (count_ > 0) return nullptr;
        // A member is not moved implicitly on return, so the move has to be spelled out.
        return std::move(bp_);
    }

    const TemplateLoader& loader_;
    const TypeRegistry& types_;
    std::vector<ContentProblem>& problems_;
    std::string_view onlyType_;  // when set, the only type of component made
    std::set<std::string> seen_;
    // Problems met, repeats included; above zero the result is null.
    std::size_t count_ = 0;
    std::vector<std::string> files_;
    std::vector<std::shared_ptr<const ContentDoc>> docs_;  // the JSON the values point into
    int sceneFile_ = -1;  // the scene file whose values are emptied once read (-1: none)
    std::vector<std::string> stack_;                       // templates being applied
    std::deque<ProtoNode> nodes_;
    std::vector<int> roots_;
    bool tooMany_ = false;
    std::unique_ptr<SceneBlueprint> bp_;
    std::vector<int> protoToFlat_;
    std::vector<int> flatToProto_;
    struct KeyHash {
        std::size_t operator()(const std::pair<int, std::string_view>& k) const {
            // The parent may be -1; the conversion to an unsigned type wraps, which is well
            // defined and fine for a hash.
            return std::hash<std::string_view>()(k.second) * 31u + static_cast<std::size_t>(k.first);
        }
    };
    // Keyed by the parent's flat index and the name, with -1 as the parent of the roots.
    std::unordered_map<std::pair<int, std::string_view>, std::vector<int>, KeyHash> byName_;
    std::vector<Where> refWhere_;
    // Deques: a big scene grows these by the hundred thousand, and a vector's regrowth would
    // briefly hold two copies.
    std::deque<Step> steps_;
};

}  // namespace

// Scenes lie directly in one folder, so a slash is refused; templates may sit in subfolders and
// allow it.
bool validSceneName(std::string_view name) { return validName(name, false); }
bool validTemplateName(std::string_view name) { return validName(name, true); }

// Returns a document in either case. A parse failure is kept as its problem, so callers must look
// at that before using the JSON.
std::shared_ptr<ContentDoc> parseContentDoc(std::string file, std::string_view text) {
    auto doc = std::make_shared<ContentDoc>();
    doc->file = std::move(file);
    try {
        doc->json = parseJson(text);
    } catch (const std::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, ..." without the bracket.
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        // Leaves a plain null value, so a failed document holds no partial tree.
        doc->json = Json();
        doc->problem = ContentProblem{doc->file, "", "not valid JSON: " + what};
    }
    return doc;
}

std::unique_ptr<SceneBlueprint> prepareBlueprint(ContentDoc* sceneDoc, const std::string& templateName,
                                                 const TemplateLoader& loader, const TypeRegistry& types,
                                                 std::vector<ContentProblem>& problems, std::string_view onlyType) {
    Preparer p(loader, types, problems, onlyType);
    // A given document decides the branch, and the template name is then ignored.
    if (sceneDoc) return p.scene(*sceneDoc);
    return p.alone(templateName);
}

}  // namespace cl
