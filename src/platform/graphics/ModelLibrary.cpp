/*
 * Loads glTF binary models and turns a named scene or node into one list of coloured triangles. A
 * name passes from mesh() to problem(), which gets the parsed file from file(), walks its nodes
 * with appendNode and stores the finished mesh; appendNode reads its data through readFloats and
 * readIndices, and both have spanOf check the byte ranges first. Files and meshes are cached in
 * maps guarded by one mutex, failures included. modelProblems runs the same loading over the
 * content's JSON to report bad names, and modelOrFallback gives the renderer a box where there is
 * no model.
 */
#include "platform/graphics/ModelLibrary.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/content/ContentLibrary.h"
#include "platform/content/Prepare.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace cl {

// Kept for as long as the library, failed ones too, so a broken file is not read again for each of
// its nodes.
struct ModelLibrary::File {
    tinygltf::Model model;
    std::string problem;  // empty: loaded
    bool logged = false;  // its problem is in the log: once a file, however many of its nodes are drawn
};

ModelLibrary::ModelLibrary(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}
// Defined here because the map's unique_ptr<File> can only be destroyed where File is a complete
// type.
ModelLibrary::~ModelLibrary() = default;

namespace {

// A model is one self-contained file: it may name no other file to read (a buffer or picture
// beside it, or anywhere else).
bool refuseOtherFiles(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    // The text goes into the loader's error string, which file() then puts into the file's
    // problem.
    if (err) *err += "it names another file (" + path + "); a model must hold all of its data";
    return false;
}
bool anyFileExists(const std::string&, void*) { return true; }  // so that the read says why not
std::string samePath(const std::string& p, void*) { return p; }
bool refuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Models are drawn in their colours alone: pictures are not decoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Returning true lets the loader carry on as if the picture had been read; false would fail
    // the whole model.
    return true;
}

// A content-relative path that stays inside the content folder.
bool insideContent(const std::string& path) {
    std::filesystem::path p(path);
    // The root name is tested as well because on Windows a path like "C:x.glb" has a drive yet is
    // not absolute.
    if (path.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// The node's own transform relative to its parent. glTF gives either a whole matrix or separate
// translation, rotation and scale; parts left out count as identity.
glm::mat4 localMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        // glTF and glm both store matrices column by column, so the 16 numbers are copied in
        // order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[std::size_t(i)]);
        return m;
    }
    glm::mat4 m(1.0f);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF writes a quaternion as x, y, z, w, while this constructor takes w first. The
    // multiplication order means that a point is scaled, then rotated, then moved.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// The bytes of an accessor's elements, checked to lie inside its buffer: element i starts at
// base + i * stride and is `size` bytes long.
struct Span {
    // Points into the model's own buffer, so a Span must not outlive the model.
    const unsigned char* base = nullptr;
    std::size_t stride = 0, size = 0, count = 0;
};

// Follows accessor, buffer view and buffer in turn, checking each index before it is used. On
// failure `why` holds the reason and `out` must not be read.
bool spanOf(const tinygltf::Model& m, int accessor, Span& out, std::string& why) {
    if (accessor < 0 || std::size_t(accessor) >= m.accessors.size()) {
        why = "an attribute names accessor " + std::to_string(accessor) + ", which is not there";
        return false;
    }
    const auto& a = m.accessors[std::size_t(accessor)];
    // A sparse accessor keeps replacement values in a separate place that the base and stride
    // reading here cannot express, so it is refused.
    if (a.bufferView < 0 || std::size_t(a.bufferView) >= m.bufferViews.size() || a.sparse.isSparse) {
        why = "accessor " + std::to_string(accessor) + " has no plain buffer view";
        return false;
    }
    const auto& v = m.bufferViews[std::size_t(a.bufferView)];
    if (v.buffer < 0 || std::size_t(v.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
        return false;
    }
    const auto& data = m.buffers[std::size_t(v.buffer)].data;
    int comp = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    int n = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (comp <= 0 || n <= 0) {
        why = "accessor " + std::to_string(accessor) + " has an unknown type";
        return false;
    }
    out.size = std::size_t(comp) * std::size_t(n);
    // A stride of 0 means that the elements are packed one after another.
    out.stride = v.byteStride ? v.byteStride : out.size;
    out.count = a.count;
    std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride: 10 elements of 12 bytes at
    // stride 16 end 16 * 9 + 12 = 156 bytes after the start. With no elements nothing is read.
    std::size_t end = out.count ? start + out.stride * (out.count - 1) + out.size : start;
    // The view must fit its buffer, the elements must fit the view, and a stride may not be
    // shorter than an element.
    if (v.byteOffset + v.byteLength > data.size() || end > v.byteOffset + v.byteLength || out.stride < out.size) {
        why = "accessor " + std::to_string(accessor) + " reaches past its buffer";
        return false;
    }
    out.base = data.data() + start;
    return true;
}

// An attribute as floats, `want` of them per element (a colour may have 3 or 4: alpha 1).
bool readFloats(const tinygltf::Model& m, int accessor, int want, std::vector<float>& out, std::string& why) {
    Span s;
    if (!spanOf(m, accessor, s, why)) return false;
    const auto& a = m.accessors[std::size_t(accessor)];
    int n = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (n != want && !(want == 4 && n == 3)) {
        why = "accessor " + std::to_string(accessor) + " has " + std::to_string(n) + " components, not " +
              std::to_string(want);
        return false;
    }
    // Filling with 1 first is what gives a three-part colour its alpha: the loop below writes only
    // the n parts that the file has.
    out.assign(s.count * std::size_t(want), 1.0f);
    for (std::size_t i = 0; i < s.count; ++i) {
        const unsigned char* e = s.base + i * s.stride;
        for (int k = 0; k < n; ++k) {
            float v;
            switch (a.componentType) {
                // Copied bytewise because the data in the buffer need not be aligned for a float.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, e + 4 * k, 4); break;
                // Whole numbers are read as fractions of their largest value, so a byte of 255
                // becomes 1 and 51 becomes 0.2.
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(e[k]) / 255.0f; break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t u;
                    std::memcpy(&u, e + 2 * k, 2);
                    v = float(u) / 65535.0f;
                    break;
                }
                default: why = "accessor " + std::to_string(accessor) + " is not of floats"; return false;
            }
            out[i * std::size_t(want) + std::size_t(k)] = v;
        }
    }
    return true;
}

// Widens indices of 8, 16 or 32 bits to 32. Whether they name real vertices is left to appendNode,
// which knows the vertex count.
bool readIndices(const tinygltf::Model& m, int accessor, std::vector<std::uint32_t>& out, std::string& why) {
    Span s;
    if (!spanOf(m, accessor, s, why)) return false;
    const auto& a = m.accessors[std::size_t(accessor)];
    out.resize(s.count);
    for (std::size_t i = 0; i < s.count; ++i) {
        const unsigned char* e = s.base + i * s.stride;
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = e[0]; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, e, 2);
                out[i] = u;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], e, 4); break;
            default: why = "indices of accessor " + std::to_string(accessor) + " are not whole numbers"; return false;
        }
    }
    return true;
}

// Appends one node's mesh, and its children's, moved by `transform` (glTF's axes) into `out` in
// the game's axes.
bool appendNode(const tinygltf::Model& m, int index, const glm::mat4& transform, ModelMesh& out, std::string& why,
                int depth = 0) {
    // The depth limit ends the walk when a node is its own descendant. Any failure may leave `out`
    // partly filled, so the caller must discard it, as problem() does.
    if (index < 0 || std::size_t(index) >= m.nodes.size() || depth > 64) {
        why = "node " + std::to_string(index) + " is not there (or the nodes loop)";
        return false;
    }
    const auto& node = m.nodes[std::size_t(index)];
    // A node without a mesh draws nothing itself but still passes its transform on to its
    // children.
    if (node.mesh >= 0) {
        if (std::size_t(node.mesh) >= m.meshes.size()) {
            why = "node '" + node.name + "' names a mesh that is not there";
            return false;
        }
        // The game's axes are glTF's mirrored in X.
        const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
        // The mirror comes last, after the node's transform: a corner that lands on (1, 2, 3) in
        // glTF's axes is stored as (-1, 2, 3).
        const glm::mat4 toGame = mirror * transform;
        // The inverse transpose keeps normals at right angles to a surface that is scaled
        // unevenly. The mirror is its own inverse transpose, so it is multiplied in as it is.
        const glm::mat3 normalToGame = glm::mat3(mirror) * glm::transpose(glm::inverse(glm::mat3(transform)));
        const bool flips = glm::determinant(glm::mat3(transform)) < 0.0f;  // a mirrored node turns its faces
        for (const auto& prim : m.meshes[std::size_t(node.mesh)].primitives) {
            // -1 is tinygltf's unset mode, and glTF's default is triangles.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;  // lines and points: not drawn
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) {
                why = "a primitive of '" + node.name + "' has no positions";
                return false;
            }
            std::vector<float> p, n, c;
            if (!readFloats(m, pos->second, 3, p, why)) return false;
            std::size_t count = p.size() / 3;
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
                if (!readFloats(m, it->second, 3, n, why)) return false;
                // Positions, normals and colours are all read with the same corner number below,
                // so their counts have to agree.
                if (n.size() != p.size()) {
                    why = "a primitive of '" + node.name + "' has more or fewer normals than corners";
                    return false;
                }
            }
            if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
                if (!readFloats(m, it->second, 4, c, why)) return false;
                if (c.size() != count * 4) {
                    why = "a primitive of '" + node.name + "' has more or fewer colours than corners";
                    return false;
                }
            }
            // White leaves the vertex colours unchanged when the primitive has no usable material.
            glm::vec4 base(1.0f);
            if (prim.material >= 0 && std::size_t(prim.material) < m.materials.size()) {
                const auto& f = m.materials[std::size_t(prim.material)].pbrMetallicRoughness.baseColorFactor;
                if (f.size() == 4) base = glm::vec4(f[0], f[1], f[2], f[3]);
            }
            std::vector<std::uint32_t> idx;
            if (prim.indices >= 0) {
                if (!readIndices(m, prim.indices, idx, why)) return false;
            } else {
                // Without indices the corners are taken in file order, three to a triangle.
                idx.resize(count);
                for (std::size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
            }
            if (idx.size() % 3 != 0) {
                why = "a primitive of '" + node.name + "' has a part-triangle";
                return false;
            }
            // Must be checked before `first` is added: with 100 vertices already in `out`, corner
            // 10 of a primitive with 8 would become 110 and could name a vertex of another
            // primitive.
            for (std::uint32_t i : idx)
                if (i >= count) {
                    why = "a primitive of '" + node.name + "' names corner " + std::to_string(i) + " of " +
                          std::to_string(count);
                    return false;
                }
            // Primitives and nodes all go into one vertex list, so each primitive's indices are
            // shifted by what was there before it.
            auto first = static_cast<std::uint32_t>(out.data.positions.size());
            for (std::size_t i = 0; i < count; ++i) {
                out.data.positions.push_back(glm::vec3(toGame * glm::vec4(p[3 * i], p[3 * i + 1], p[3 * i + 2], 1.0f)));
                glm::vec3 nn = n.empty() ? glm::vec3(0, 1, 0) : glm::vec3(n[3 * i], n[3 * i + 1], n[3 * i + 2]);
                glm::vec3 turned = normalToGame * nn;
                float len = glm::length(turned);
                // The matrix may stretch a normal, so its length is restored; one too short to
                // have a direction becomes straight up.
                out.data.normals.push_back(len > 1e-6f ? turned / len : glm::vec3(0, 1, 0));
                glm::vec4 col = c.empty() ? glm::vec4(1.0f) : glm::vec4(c[4 * i], c[4 * i + 1], c[4 * i + 2], c[4 * i + 3]);
                out.colors.push_back(base * col);
            }
            for (std::size_t t = 0; t < idx.size(); t += 3) {
                out.data.indices.push_back(first + idx[t]);
                out.data.indices.push_back(first + idx[flips ? t + 2 : t + 1]);
                out.data.indices.push_back(first + idx[flips ? t + 1 : t + 2]);
            }
        }
    }
    for (int child : node.children)
        if (!appendNode(m, child, transform * localMatrix(m.nodes[std::size_t(std::max(child, 0))]), out, why,
                        depth + 1))
            return false;
    return true;
}

}  // namespace

// Call with mutex_ held. The reference stays good because each File sits behind a unique_ptr and
// entries are never erased.
const ModelLibrary::File& ModelLibrary::file(const std::string& path) {
    auto& slot = files_[path];
    if (slot) return *slot;
    // The slot is filled before any check, so a refused or missing path is remembered along with
    // its problem.
    slot = std::make_unique<File>();
    File& f = *slot;
    if (!insideContent(path)) {
        f.problem = "'" + path + "' is not a path inside the content folder";
        return f;
    }
    std::ifstream in(contentDir_ / path, std::ios::binary);
    if (!in) {
        f.problem = "no model file " + path;
        return f;
    }
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tinygltf::TinyGLTF loader;
    // These must be set before loading: through them the loader's requests for other files are
    // refused and pictures are left undecoded.
    loader.SetFsCallbacks({anyFileExists, samePath, refuseOtherFiles, refuseWrite, nullptr});
    loader.SetImageLoader(skipImage, nullptr);
    std::string err, warn;
    // An empty file is turned away before the loader is given its bytes, and then has no further
    // detail to report.
    bool ok = !bytes.empty() && loader.LoadBinaryFromMemory(&f.model, &err, &warn, bytes.data(),
                                                            static_cast<unsigned>(bytes.size()), "");
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        f.problem = path + " is not a glTF binary model" + (err.empty() ? "" : ": " + err);
    }
    return f;
}

// Finds out by actually building the mesh. Success leaves it in meshes_, where mesh() picks it up;
// failure stores no mesh and returns the reason.
std::string ModelLibrary::problem(const std::string& name) {
    std::lock_guard lock(mutex_);
    // "models/a.glb#Body" splits into the file "models/a.glb" and the node "Body". Without a '#'
    // the hash is npos and substr keeps the whole name.
    auto hash = name.find('#');
    std::string path = name.substr(0, hash);
    const File& f = file(path);
    if (!f.problem.empty()) return f.problem;
    const auto& m = f.model;
    ModelMesh mesh;
    std::string why;
    if (hash == std::string::npos) {
        // A file that names no default scene has a negative number here, and its first scene is
        // used.
        int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
        if (std::size_t(scene) >= m.scenes.size()) return path + " has no scene";
        for (int root : m.scenes[std::size_t(scene)].nodes) {
            if (root < 0 || std::size_t(root) >= m.nodes.size()) return path + ": a scene names a node that is not there";
            if (!appendNode(m, root, localMatrix(m.nodes[std::size_t(root)]), mesh, why)) return path + ": " + why;
        }
    } else {
        std::string node = name.substr(hash + 1);
        int found = -1;
        // The search stops at the first match, so of several nodes with the same name the earliest
        // in the file is drawn.
        for (std::size_t i = 0; i < m.nodes.size() && found < 0; ++i)
            if (m.nodes[i].name == node) found = static_cast<int>(i);
        if (found < 0) return path + " has no node '" + node + "'";
        // The identity in place of the node's own matrix is what leaves the mesh in the node's
        // space; the scene branch above applies each root's matrix.
        if (!appendNode(m, found, glm::mat4(1.0f), mesh, why)) return path + ": " + why;
    }
    // Reached, for example, by a node that has no mesh below it, or one made only of lines or
    // points.
    if (mesh.data.indices.empty()) return name + " has no triangles";
    meshes_[name] = std::make_unique<ModelMesh>(std::move(mesh));
    return "";
}

const ModelMesh* ModelLibrary::mesh(const std::string& name) {
    {
        // The lock ends with this block because problem() takes the same mutex, which is not
        // recursive; holding it across that call would deadlock.
        std::lock_guard lock(mutex_);
        if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    }
    std::string why = problem(name);
    std::lock_guard lock(mutex_);
    if (!why.empty()) {
        File& f = *files_[name.substr(0, name.find('#'))];
        // A sound file with a bad node is reported by its full name. A file that failed as a whole
        // is reported once, so three nodes of one missing file give one line.
        if (f.problem.empty()) {
            log::error("model " + name + " not drawn (a box instead): " + why);
        } else if (!f.logged) {
            f.logged = true;
            log::error("model " + name.substr(0, name.find('#')) + " not drawn (boxes instead): " + why);
        }
        // The null entry makes the next request return from the lookup at the top, with no new
        // attempt and no new message.
        meshes_[name] = nullptr;
    }
    return meshes_[name].get();
}

ModelLibrary& models(Engine& engine) {
    if (auto* m = engine.services().find<ModelLibrary>()) return *m;
    auto* content = engine.services().find<ContentLibrary>();
    return engine.services().set<ModelLibrary>(
        std::make_shared<ModelLibrary>(content ? content->dir() : std::filesystem::path()));
}

std::vector<ContentProblem> modelProblems(const std::filesystem::path& contentDir) {
    namespace fs = std::filesystem;
    std::vector<ContentProblem> problems;
    ModelLibrary library(contentDir);
    std::map<std::string, std::string> checked;  // name -> problem
    // The lambda receives itself as `self` because a lambda has no name to call itself by.
    // `pointer` grows by one step at each level.
    auto walk = [&](auto& self, const Json& j, const std::string& file, const std::string& pointer) -> void {
        if (j.is_object()) {
            for (auto& [k, v] : j.items()) {
                std::string key;  // as a JSON pointer writes it
                // Going character by character avoids escaping twice: the key "a/b~c" becomes
                // "a~1b~0c".
                for (char ch : k) key += ch == '~' ? "~0" : ch == '/' ? "~1" : std::string(1, ch);
                self(self, v, file, pointer + "/" + key);
            }
        } else if (j.is_array()) {
            for (std::size_t i = 0; i < j.size(); ++i) self(self, j[i], file, pointer + "/" + std::to_string(i));
        } else if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            // "mesh:" is five characters long, so a string of just that length names no model and
            // is passed over.
            if (s.rfind("mesh:", 0) != 0 || s.size() == 5) return;
            std::string name = s.substr(5);
            auto [it, fresh] = checked.try_emplace(name);
            // Each name is tested once; later places that use a bad model are not reported.
            if (!fresh) return;
            it->second = library.problem(name);
            if (!it->second.empty()) problems.push_back({file, pointer, "model " + name + ": " + it->second});
        }
    };
    for (const char* folder : {"scenes", "templates"}) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(contentDir / folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
        // Directory order is unspecified. Sorting keeps the reports, and the place counted as the
        // first use, the same from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::string text, label = fs::relative(f, contentDir).generic_string();
            if (readTextFile(f, 64u << 20, text)) continue;  // unreadable: the scene checker says so
            auto doc = parseContentDoc(label, text);
            if (!doc->problem) walk(walk, doc->json, label, "");
        }
    }
    return problems;
}

ModelMesh modelOrFallback(ModelLibrary& library, const Mesh& mesh) {
    // An empty asset name goes straight to the box without asking the library, so nothing is
    // logged. A found model is returned as a copy that the caller owns.
    if (mesh.shape == MeshShape::Asset && !mesh.mesh.empty())
        if (const ModelMesh* m = library.mesh(mesh.mesh.name)) return *m;
    Mesh box;
    box.shape = MeshShape::Box;
    box.size = mesh.size;
    ModelMesh out;
    out.data = buildMeshData(box);
    const Color& c = mesh.material.color;
    // The renderer takes one colour per vertex, so the flat material colour is repeated for each
    // of the box's.
    out.colors.assign(out.data.positions.size(), glm::vec4(c.r, c.g, c.b, c.a));
    return out;
}

}  // namespace cl
