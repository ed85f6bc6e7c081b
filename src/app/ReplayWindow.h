#pragma once
#include <filesystem>
#include <string>

#include "app/AppOptions.h"

namespace cl::app {

// Watches a recording in a window at `speed`, from `fromSeconds` of play: Space pauses, + and -
// change the speed, C changes the camera view, a click or drag on the timeline at the bottom
// moves to that moment, Escape closes. The exit code: 2 for a file it refuses, as `replay` does.
int runReplayWindow(const AppOptions& options, const std::string& file, double speed, double fromSeconds);

// Opens that window for FILE as a program of its own, beside the game, which plays on.
void openReplayWindowBeside(const AppOptions& options, const std::filesystem::path& file);

}  // namespace cl::app
