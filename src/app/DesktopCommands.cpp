// `coachline play` and `coachline screenshot`: the game in a window.
#include <cstdio>
#include <iostream>
#include <optional>
#include <regex>

#include "app/Commands.h"
#include "app/DesktopGame.h"
#include "app/PlayCommands.h"
#include "platform/core/Log.h"
#include "platform/desktop/Window.h"
#include "state/ModeSelected.h"

namespace cl::app {
namespace {

// Accepts text such as 1280x720, with nothing before or after it. The pattern allows at most five
// digits a side, so stoi cannot overflow; 99999x720 matches the pattern but fails the 8192 limit.
// w and h may already be overwritten when the range test returns false, so callers use them only
// after true.
bool parseSize(const std::string& text, int& w, int& h) {
    static const std::regex form(R"((\d{2,5})x(\d{2,5}))");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return false;
    w = std::stoi(m[1]);
    h = std::stoi(m[2]);
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// The window's size and a display to open it on; a one-line error and false when either is missing.
constexpr const char* kBadSize = "coachline: --size must be WIDTHxHEIGHT, for instance 1280x720\n";

// The size is checked before the display, so a mistyped size is reported even on a machine without
// one.
bool windowPossible(const std::string& size, int& w, int& h) {
    if (!parseSize(size, w, h)) {
        std::cerr << kBadSize;
        return false;
    }
    if (!Window::displayAvailable()) {
        std::cerr << "coachline: no display found (DISPLAY is not set); run it on a desktop or under xvfb-run\n";
        return false;
    }
    return true;
}

}  // namespace

std::vector<Command> addDesktopCommands(CLI::App& app, AppOptions& options) {
    // Both subcommands bind their options to fields of this one struct, --size and --diagnostics
    // to the same fields, so a changed default there affects play and screenshot alike.
    struct Args {
        std::string scene;
        int frames = 30;
        std::string size = "1280x720";
        std::string out;
        bool fullscreen = false;
        // -1 means not given: setUp then leaves the device's quality level alone. The option's
        // range starts at 0, so the command line cannot produce it.
        int quality = -1;
        std::string mode = "offroad";  // play
        int level = 0;
        std::string shotMode;  // screenshot of a level played by the autopilot
        int shotLevel = 0;
        // -1 keeps the bus already in the saved state, because loadLevel writes "Vehicle" only for
        // 0 and above.
        int bus = -1;
        double at = 10.0;
        std::vector<std::string> presses;
        double after = 1.5;
        double gap = 1.5;
        bool diagnostics = false;
        bool sceneOnly = false;
        std::string drag;
        bool hold = false;
    };
    // CLI11 writes into these fields during parsing and the commands read them later, both after
    // this function has returned. The shared pointer captured by each lambda keeps the struct
    // alive until then.
    auto args = std::make_shared<Args>();

    CLI::App* play = app.add_subcommand("play", "Play the game in a window");
    play->add_flag("--fullscreen", args->fullscreen, "Start in fullscreen (F11 toggles)");
    play->add_option("--size", args->size, "Window size WxH")->capture_default_str();
    play->add_flag("--offline", options.offline, "Behave as if the device had no network");
    play->add_flag("--debug-rewards", options.debugRewards, "Show the daily-rewards calendar's debug buttons");
    play->add_option("--mode", args->mode,
                     "Open straight into a level of this mode (offroad, parking or city) instead of the splash")
        ->check(CLI::IsMember(modeChoices()))
        ->capture_default_str();
    play->add_option("--level", args->level, "Level index from 0")->check(CLI::Range(0, 99))->capture_default_str();
    play->add_flag("--diagnostics", args->diagnostics, "Start with the diagnostics readouts shown (F3 toggles them)");

    CLI::App* shot = app.add_subcommand("screenshot", "Load a scene, run some frames and save the last one as a PNG");
    auto* sceneOpt = shot->add_option("--scene", args->scene, "Scene name (as in content/scenes)");
    auto* modeOpt = shot->add_option("--mode", args->shotMode, "Instead of a scene: a level of this mode, played by the autopilot")
                        ->check(CLI::IsMember(modeChoices()));
    // Giving both is refused during parsing; giving neither is caught when the command runs.
    sceneOpt->excludes(modeOpt);
    shot->add_option("--level", args->shotLevel, "With --mode: the level index")->check(CLI::Range(0, 99));
    shot->add_option("--bus", args->bus, "With --mode: the bus index")->check(CLI::Range(0, 99));
    shot->add_option("--at", args->at, "With --mode: seconds of play before the picture")->check(CLI::Range(0.0, 900.0));
    // For example, --at 10 with two presses and the default gap and after presses at about 10 s
    // and 11.5 s and takes the picture at about 13 s.
    shot->add_option("--press", args->presses,
                     "Press these buttons (scene paths) one after another, 1.5 s apart (--gap), and take the "
                     "picture --after seconds after the last: with --mode from --at on, with --scene after --frames");
    shot->add_option("--gap", args->gap, "With --press: seconds between two presses")
        ->check(CLI::Range(0.0, 600.0))
        ->capture_default_str();
    shot->add_option("--after", args->after, "With --press: seconds of play after the last press")
        ->check(CLI::Range(0.0, 600.0))
        ->capture_default_str();
    shot->add_option("--frames", args->frames, "Frames to run first")->check(CLI::Range(1, 100000))->capture_default_str();
    shot->add_option("--size", args->size, "Picture size WxH")->capture_default_str();
    shot->add_option("--out", args->out, "The PNG file to write")->required();
    shot->add_option("--quality", args->quality, "Quality level 0 to 3 (default: the device's)")->check(CLI::Range(0, 3));
    shot->add_flag("--diagnostics", args->diagnostics, "Show the diagnostics readouts");
    shot->add_flag("--scene-only", args->sceneOnly, "The 3D scene alone: no widgets, no ads");
    // The validator uses the same parser as the run, so text that is accepted here also parses
    // there.
    shot->add_option("--drag", args->drag,
                     "After the presses, drag the mouse from the middle of the screen by DX,DY pixels (y up) over "
                     "one second with the left or right button, LEFT|RIGHT:DX,DY, and take the picture --after "
                     "seconds later")
        ->check([](const std::string& v) {
            return parseScreenshotDrag(v) ? std::string() : std::string("expected left:DX,DY or right:DX,DY");
        });
    shot->add_flag("--hold", args->hold, "With --drag: keep the button down for the picture");

    std::vector<Command> out;
    // The captured play pointer is used for its option counts, so the CLI::App that owns the
    // subcommand must outlive the returned command.
    out.push_back({play, [&options, args, play] {
        int w = 0, h = 0;
        if (!parseSize(args->size, w, h)) {
            std::cerr << kBadSize;
            return 2;
        }
        // Without --mode or --level the game starts at its first scene, the splash.
        bool intoLevel = play->count("--mode") > 0 || play->count("--level") > 0;
        // Counting the options tells a given --mode offroad from the default with the same value.
        // The mode name is either that default or one that passed the IsMember check, which is why
        // value() is called without a test.
        if (intoLevel && !levelAvailable(options, parseModeName(args->mode).value(), args->level, -1)) return 2;
        if (!Window::displayAvailable()) {
            // Headless, the autopilot shows the game instead, in a folder of its own so that the
            // player's progress stays as it was.
            std::cerr << "coachline: no display found (DISPLAY is not set); playing off-road level 0 with the "
                         "autopilot instead\n";
            // Works on a copy, so clearing the folder argument leaves the shared options
            // untouched.
            AppOptions demo = options;
            demo.dataDirArg.clear();
            return runAutoplayCommand(demo, ModeSelected::OffroadWorld, 0, -1, false);
        }
        DesktopGameOptions o{options, w, h, args->fullscreen};
        o.diagnostics = args->diagnostics;
        o.straightIntoLevel = intoLevel;
        o.mode = parseModeName(args->mode).value();
        o.level = args->level;
        return runDesktopGame(o);
    }});
    // Not needsDataDir: a picture chooses its folder itself.
    out.push_back({shot, [&options, args] {
        // No --mode leaves shotMode empty; the scene branch below runs when no mode comes out of
        // the parse.
        std::optional<ModeSelected> mode = parseModeName(args->shotMode);
        // This check and the window check come before a data folder is opened, so a refused
        // command leaves no temporary folder to make and remove.
        if (mode && !levelAvailable(options, *mode, args->shotLevel, args->bus)) return 2;
        int w = 0, h = 0;
        if (!windowPossible(args->size, w, h)) return 2;
        // Without --drag the text is empty and has neither prefix, so there is no drag and --hold
        // has no effect.
        std::optional<ScreenshotDrag> drag = parseScreenshotDrag(args->drag);
        if (drag) drag->hold = args->hold;
        if (mode) {
            // A level played for a picture pays coins and unlocks levels: not into the player's saves.
            RunDataDir data;
            // open fills in options.dataDir, which the game's setup reads, so it has to succeed
            // before the run starts. data stays in scope until the screenshot call has returned;
            // its destructor then detaches the log and removes a temporary folder.
            if (int code = data.open(options)) return code;
            DesktopGameOptions o{options, w, h, false};
            o.diagnostics = args->diagnostics;
            o.sceneOnly = args->sceneOnly;
            return runLevelScreenshot(o, *mode, args->shotLevel, args->bus, args->at, args->out,
                                      args->quality, args->presses, args->after, args->gap, drag);
        }
        if (args->scene.empty()) {
            std::cerr << "coachline: screenshot needs --scene NAME or --mode MODE\n";
            return 2;
        }
        // Presses can buy buses and claim rewards: a picture never plays in the player's saves.
        RunDataDir data;
        if (int code = data.open(options)) return code;
        DesktopGameOptions o{options, w, h, false};
        o.diagnostics = args->diagnostics;
        o.sceneOnly = args->sceneOnly;
        // The frame that is saved counts as one of --frames: with 30 and no presses or drag, 29
        // run first and the 30th becomes the picture.
        return runScreenshot(o, args->scene, args->frames, args->out, args->quality, args->presses, args->after,
                             args->gap, drag);
    }, false});
    return out;
}

}  // namespace cl::app
