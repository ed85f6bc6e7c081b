#pragma once
#include <string>

#include "app/AppOptions.h"
#include "state/ModeSelected.h"

namespace cl::app {

struct DesktopGameOptions {
    const AppOptions& app;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool straightIntoLevel = false;  // the game opens on this level instead of its first scene
    ModeSelected mode = ModeSelected::OffroadWorld;
    int level = 0;
};

// The game in a window from its first scene until the player quits; the exit code.
int runDesktopGame(const DesktopGameOptions& options);
// Loads `scene`, runs `frames` frames at 60 per second and writes the last as a PNG; the exit code.
// quality -1 keeps the device's level.
int runScreenshot(const DesktopGameOptions& options, const std::string& scene, int frames, const std::string& out,
                  int quality = -1);

}  // namespace cl::app
