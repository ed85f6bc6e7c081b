// `coachline autoplay`: a level played headless by the autopilot, as fast as the machine goes.
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/Commands.h"
#include "app/PlayCommands.h"
#include "players/Autopilot.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "setup/GameSetup.h"
#include "setup/LevelChoice.h"

namespace cl::app {

std::vector<std::string> modeChoices() {
    std::vector<std::string> out;
    for (ModeSelected m : kModes) out.emplace_back(modeName(m));
    return out;
}

bool levelAvailable(const AppOptions& options, ModeSelected mode, int level, int bus) {
    // The check reads the whole gameplay scene, just before the game reads it again. On a thread
    // of its own its scratch memory comes from an allocator arena of its own, handed back whole
    // once it is done; on this thread what little it keeps would pin pages across the heap, and
    // the game's own load would peak that much higher.
    auto types = gameTypes();
    std::optional<std::string> problem;
    std::exception_ptr failed;
    std::thread([&] {
        try {
            ContentLibrary content(options.contentDir, types);
            problem = checkLevelChoice(content, mode, level, bus);
        } catch (...) {
            failed = std::current_exception();
        }
    }).join();
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
    if (failed) std::rethrow_exception(failed);
    if (problem) {
        std::cerr << "coachline: " << printable(*problem) << '\n';
        return false;
    }
    return true;
}

int runAutoplayCommand(AppOptions& options, ModeSelected mode, int level, int bus, bool quiet) {
    if (!levelAvailable(options, mode, level, bus)) return 2;
    RunDataDir data;
    if (int code = data.open(options)) return code;
    log::setEcho(false);  // the log file has the game's lines; the terminal gets the progress

    AutoplayOptions o;
    o.mode = mode;
    o.level = level;
    o.bus = bus;
    o.dataDir = options.dataDir;
    o.contentDir = options.contentDir;
    o.offline = options.offline;
    o.recordReplays = true;
    if (!quiet)
        o.progress = [&](const std::string& line) { std::cout << data.pointToLog(line, options) << std::endl; };
    AutoplayResult r = runAutoplay(o);
    if (!r.problem.empty() && r.outcome.empty()) std::cerr << "coachline: " << data.explain(r.problem, options) << '\n';
    std::cout << resultLine(o, r) << std::endl;
    if (!r.saved) std::cerr << "coachline: the progress could not be saved: " << r.saveProblem << '\n';
    return r.completed() && r.saved ? 0 : 1;
}

std::vector<Command> addPlayCommands(CLI::App& app, AppOptions& options) {
    struct Args {
        std::string mode = "offroad";
        int level = 0;
        int bus = -1;
    };
    auto args = std::make_shared<Args>();
    CLI::App* autoplay = app.add_subcommand("autoplay", "Play a level headless with the autopilot, as fast as possible");
    autoplay->add_option("--mode", args->mode, "offroad, parking or city")
        ->check(CLI::IsMember(modeChoices()))
        ->capture_default_str();
    autoplay->add_option("--level", args->level, "Level index from 0")->check(CLI::Range(0, 99))->capture_default_str();
    autoplay->add_option("--bus", args->bus, "Bus index from 0 (default: the saved choice)")->check(CLI::Range(0, 99));
    autoplay->add_option("--data-dir", options.dataDirArg, "Data folder (default: a fresh temporary one)")
        ->check(notEmpty());
    autoplay->add_flag("--offline", options.offline, "Behave as if the device had no network");

    auto run = [&options, args] {
        return runAutoplayCommand(options, parseModeName(args->mode).value(), args->level, args->bus, false);
    };
    return {{autoplay, run, /*needsDataDir=*/false}};
}

}  // namespace cl::app
