/*
 * Sets up a home and a temporary folder under one test folder, saves 450 coins, and keeps the
 * bytes of save.txt to compare with later.
 */
#include "support/PlayerFolder.h"

#include "platform/save/SaveStore.h"

namespace cl::test {

PlayerFolder::PlayerFolder()
    : tmp_("TMPDIR", (dir_ / "tmp").string()), xdg_("XDG_DATA_HOME", (dir_ / "home").string()) {
    std::filesystem::create_directories(dir_ / "tmp");
    {
        // The inner block ends the store's life before save.txt is read for the comparison.
        SaveStore store(saves());
        store.WriteInt("TotalEarning", 450);
    }
    before_ = readFile(saves() / "save.txt");
}

bool PlayerFolder::savesUntouched() const { return readFile(saves() / "save.txt") == before_; }

bool PlayerFolder::tempEmpty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

}  // namespace cl::test
