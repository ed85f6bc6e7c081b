#pragma once
// Which levels and buses the content offers, so that a command can refuse a level or a bus that
// is not there before anything starts. Counted from the mode's gameplay scene: its level
// controller's level list for the mode and its bus list.

#include <optional>
#include <string>

#include "state/ModeSelected.h"

namespace cl {

class ContentLibrary;

struct LevelChoices {
    int levels = 0;  // level indices 0 .. levels-1
    int buses = 0;   // bus indices 0 .. buses-1
};

// The mode's counts; nullopt with the reason ("the content has no scene Game_PlayCity") when the
// mode has no gameplay scene that prepares, or no level controller in it.
std::optional<LevelChoices> levelChoices(const ContentLibrary& content, ModeSelected mode, std::string& problem);

// Nothing when level (and bus, unless it is -1: the saved choice) exist in the content;
// otherwise why not, for instance "off-road has levels 0 to 4".
std::optional<std::string> checkLevelChoice(const ContentLibrary& content, ModeSelected mode, long level,
                                            long bus = -1);

}  // namespace cl
