// Fuzzes the model reader: any bytes as a model file end as a reason or as triangles whose every
// index names one of their corners, with a normal and a colour for each corner. Never a crash, a
// leak or a hang; never a read of another file.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/graphics/ModelLibrary.h"

namespace {

// The model file goes to a folder of this run's own, removed when the run ends.
struct Folder {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("coachline-fuzz-model-" + std::to_string(getpid()));
    Folder() { std::filesystem::create_directories(dir / "models"); }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const std::filesystem::path& folder() {
    static const Folder f;
    return f.dir;
}

void check(const cl::ModelMesh* m) {
    if (!m) return;
    const auto& d = m->data;
    if (d.normals.size() != d.positions.size() || m->colors.size() != d.positions.size()) std::abort();
    if (d.indices.size() % 3 != 0) std::abort();
    for (auto i : d.indices)
        if (i >= d.positions.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (cl::log::setEcho(false), true);
    (void)quiet;
    {
        std::ofstream out(folder() / "models/m.glb", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A fresh library each time: it keeps what it read.
    cl::ModelLibrary lib(folder());
    check(lib.mesh("models/m.glb"));
    for (const char* node : {"#Rail", "#Post", "#Walls", "#Roof"}) check(lib.mesh(std::string("models/m.glb") + node));
    return 0;
}
