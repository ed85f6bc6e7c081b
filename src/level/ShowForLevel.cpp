/*
 * Reads the saved level index once, in awake, and turns it into the one variant to show.
 */
#include "level/ShowForLevel.h"

#include "level/LevelServices.h"
#include "platform/save/SaveStore.h"
#include "state/GameManager.h"

namespace cl {

void ShowForLevel::awake() {
    if (Variants.empty()) return;
    GameManager& gm = GameManager::Instance(engine());
    int level = store(*this).ReadInt(gm.levelIndexKey(gm.SelectedMode_));
    shown_ = level;
    if (level < 0 || static_cast<std::size_t>(level) >= Variants.size()) {
        log::warn(str("ShowForLevel on ", object().path(), ": no variant for level index ", level, " of ",
                      Variants.size(), "; the first is shown"));
        shown_ = 0;
    }
    // The others are hidden first, so an object listed twice still ends up visible when one of its
    // entries is chosen.
    for (std::size_t i = 0; i < Variants.size(); ++i)
        if (i != static_cast<std::size_t>(shown_)) setShownIfSet(Variants[i], false);
    setShownIfSet(Variants[static_cast<std::size_t>(shown_)], true);
}

}  // namespace cl
