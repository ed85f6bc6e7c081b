#pragma once
// How many levels each game mode has, as the content counts them (the gameplay scene's level
// list for the mode). The game's set-up installs it as an engine service; the results screen asks
// it where Next runs out of levels. Each mode is counted once, when first asked.

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "state/ModeSelected.h"

namespace cl {

class ModeLevels {
public:
    // nullopt: the content cannot say (the mode has no gameplay scene, or it does not load).
    using Counter = std::function<std::optional<int>(ModeSelected)>;

    explicit ModeLevels(Counter counter) : counter_(std::move(counter)) {}

    std::optional<int> count(ModeSelected mode) {
        auto it = known_.find(mode);
        if (it == known_.end()) it = known_.emplace(mode, counter_ ? counter_(mode) : std::nullopt).first;
        return it->second;
    }

private:
    Counter counter_;
    std::map<ModeSelected, std::optional<int>> known_;
};

}  // namespace cl
