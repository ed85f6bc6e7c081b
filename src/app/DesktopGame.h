#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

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
    bool diagnostics = false;  // the diagnostics readouts shown from the start (F3 toggles them)
    bool sceneOnly = false;    // pictures of the 3D scene alone: no widgets, no ads over it
};

// A mouse drag for a picture: from the middle of the screen, by `by` pixels (x right, y up) over
// one second of play, with the left or right button; `hold` keeps the button down for the picture.
struct ScreenshotDrag {
    bool right = false;
    glm::vec2 by{0.0f};
    bool hold = false;
};
// "left:DX,DY" or "right:DX,DY"; none when the text is not one.
std::optional<ScreenshotDrag> parseScreenshotDrag(const std::string& text);

// The game in a window from its first scene until the player quits; the exit code.
int runDesktopGame(const DesktopGameOptions& options);
// Loads `scene`, runs `frames` frames at 60 per second and writes the last as a PNG; the exit code.
// quality -1 keeps the device's level. With `presses`, those buttons are pressed after the frames,
// `gapSeconds` apart, and the picture is taken `afterSeconds` after the last.
// With `drag`, the drag comes after the frames and the presses, and the picture `afterSeconds` after it.
int runScreenshot(const DesktopGameOptions& options, const std::string& scene, int frames, const std::string& out,
                  int quality = -1, const std::vector<std::string>& presses = {}, double afterSeconds = 1.5,
                  double gapSeconds = 1.5, const std::optional<ScreenshotDrag>& drag = {});

// Plays a level with the autopilot in a window (mode, level, bus as `autoplay` takes them) and
// saves the frame at `atSeconds` of play as a PNG; the exit code. With `presses`, those buttons
// (scene paths) are pressed one after another at `atSeconds`, 1.5 s apart, and the picture is
// taken `afterSeconds` after the last, so that what they open or switch has settled.
int runLevelScreenshot(const DesktopGameOptions& options, ModeSelected mode, int level, int bus, double atSeconds,
                       const std::string& out, int quality = -1, const std::vector<std::string>& presses = {},
                       double afterSeconds = 1.5, double gapSeconds = 1.5, const std::optional<ScreenshotDrag>& drag = {});

}  // namespace cl::app
