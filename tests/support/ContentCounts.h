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
    registerGameTypes();
    ContentLibrary lib(contentDir);
    std::string problem;
    auto choices = levelChoices(lib, mode, problem);
    if (!choices) ADD_FAILURE() << modeName(mode) << ": " << problem;
    return choices.value_or(LevelChoices{});
}

}  // namespace cl::test
