#pragma once
// The autopilot's command, also used by `play` when there is no display.
#include <map>
#include <string>

#include "app/AppOptions.h"
#include "state/ModeSelected.h"

namespace cl::app {

// "offroad", "parking", "city".
const std::map<std::string, ModeSelected>& modeNames();

// Plays mode/level headless and prints its progress and result line; 0 when the level completed.
// bus -1 keeps the saved choice. Uses a fresh temporary data folder unless one was given.
int runAutoplayCommand(AppOptions& options, const std::string& mode, int level, int bus, bool quiet);

}  // namespace cl::app
