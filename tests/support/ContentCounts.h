#pragma once
// How many levels a mode and how many buses the game has, counted from a content folder (the
// game's own unless given), so that "every level" and "every bus" tests cover what is there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/content/ContentLibrary.h"
#include "setup/GameSetup.h"
#include "setup/LevelChoice.h"

namespace cl::test {

inline LevelChoices contentChoices(ModeSelected mode,
                                   const std::filesystem::path& contentDir = COACHLINE_SOURCE_CONTENT_DIR) {
    ContentLibrary lib(contentDir, gameTypes());
    std::string problem;
    auto choices = levelChoices(lib, mode, problem);
    if (!choices) ADD_FAILURE() << modeName(mode) << ": " << problem;
    return choices.value_or(LevelChoices{});
}

// Calls FN(level, bus) for every level of MODE in the game's own content with every bus.
template <class Fn>
void forEveryLevelAndBus(ModeSelected mode, Fn fn) {
    const LevelChoices content = contentChoices(mode);
    EXPECT_GT(content.levels, 0) << modeName(mode);
    EXPECT_GT(content.buses, 0);
    for (int level = 0; level < content.levels; ++level)
        for (int bus = 0; bus < content.buses; ++bus) fn(level, bus);
}

}  // namespace cl::test
