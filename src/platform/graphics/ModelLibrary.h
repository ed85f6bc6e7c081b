#pragma once
// Models as glTF 2.0 binary files under the content folder, named by their content-relative path
// and, after '#', a node: "models/buses/coach.glb#Body". A node's mesh (and its children's) comes
// in the node's own space, so an object placed where the node was authored draws it; a name
// without a node is the whole scene in the model's space. Files are in glTF's right-handed axes
// and are mirrored in X into the game's on loading. Each file is read once and kept.
//
// A missing or broken file, or a node it lacks, is logged once and reads as none: the renderer
// then draws the object's fallback box (modelOrFallback).

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/content/ContentLibrary.h"
#include "platform/graphics/Mesh.h"

namespace cl {

class Engine;

// Triangles as the renderer takes them, with a colour per vertex (the material's base colour
// times the vertex's own).
struct ModelMesh {
    MeshData data;
    std::vector<glm::vec4> colors;
};

class ModelLibrary {
public:
    explicit ModelLibrary(std::filesystem::path contentDir);
    ~ModelLibrary();
    ModelLibrary(const ModelLibrary&) = delete;
    ModelLibrary& operator=(const ModelLibrary&) = delete;

    // The named mesh; none when it does not load (logged the first time). Thread-safe.
    const ModelMesh* mesh(const std::string& name);
    // Why the named mesh does not load, or "" when it does; logs nothing (the content checker).
    std::string problem(const std::string& name);

    struct File;

private:
    const File& file(const std::string& path);

    std::filesystem::path contentDir_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<File>> files_;        // by content-relative path
    std::map<std::string, std::unique_ptr<ModelMesh>> meshes_;  // by full name; null: failed
};

// The engine's models, from its installed content folder (none installed: every model is
// missing); made on first use.
ModelLibrary& models(Engine& engine);

// Every model that a scene or template under contentDir names ("mesh:PATH#NODE"), checked to
// exist and load: a problem, at the first place that names it, for each one that does not.
std::vector<ContentProblem> modelProblems(const std::filesystem::path& contentDir);

// What to draw for a mesh of shape Asset: its model, or a box of the mesh's size in its colour.
ModelMesh modelOrFallback(ModelLibrary& library, const Mesh& mesh);

}  // namespace cl
