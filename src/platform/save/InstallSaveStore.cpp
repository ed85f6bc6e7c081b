/*
 * Ties a new SaveStore to the engine through hooks that hold plain pointers and pass unscaled
 * time, so the game's time scale cannot stretch the save interval.
 */
#include "platform/save/InstallSaveStore.h"

namespace cl {

SaveStore& installSaveStore(Engine& engine, const std::filesystem::path& dataDir, FileSystem* fs) {
    SaveStore& store = engine.services().set(std::make_shared<SaveStore>(dataDir, fs));
    SaveStore* s = &store;
    Engine* e = &engine;
    engine.addEndOfFrameHook([s, e] { s->tick(e->time().unscaledDeltaTime); });
    engine.addSceneChangeHook([s] { s->persistSoon(); });
    engine.addQuitHook([s] { s->close(); });
    return store;
}

}  // namespace cl
