#pragma once
// The autopilot's command, also used by `play` when there is no display.
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "state/ModeSelected.h"

namespace cl::app {

// Every mode as the command line spells it ("city", "offroad", "parking"), for --mode checks.
std::vector<std::string> modeChoices();

// Checks mode, level and bus (-1: the saved choice) against the content; false, with the reason
// on stderr ("coachline: no level 7: off-road has levels 0 to 4"), when it does not have them.
bool levelAvailable(const AppOptions& options, ModeSelected mode, int level, int bus);

// Plays mode/level headless and prints its progress and result line; 0 when the level completed,
// 2 when the content has no such level or bus. bus -1 keeps the saved choice. Uses a fresh
// temporary data folder unless one was given.
int runAutoplayCommand(AppOptions& options, ModeSelected mode, int level, int bus, bool quiet);

}  // namespace cl::app
