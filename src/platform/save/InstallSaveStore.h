#pragma once
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/save/SaveStore.h"

namespace cl {

// The store of DATA_DIR as an engine service: ticked every frame (the background save), handed
// to the writer at every scene change, and saved for good when the engine quits.
SaveStore& installSaveStore(Engine& engine, const std::filesystem::path& dataDir, FileSystem* fs = nullptr);

}  // namespace cl
