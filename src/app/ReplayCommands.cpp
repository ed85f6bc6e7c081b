// `coachline replay`: a recorded level played back, headless or in a window; the recordings listed.
#include <fstream>
#include <iostream>
#include <memory>

#include "app/Commands.h"
#include "app/ReplayWindow.h"
#include "platform/core/TextFile.h"
#include "platform/replay/ReplayFile.h"
#include "players/Replay.h"
#include "setup/ReplayRecording.h"

namespace cl::app {
namespace {

// One line per recording, newest first: the file, when, what, and whether it is kept.
int listRecordings(AppOptions& options) {
    // Read access is enough here, since listing changes nothing in the folder.
    if (int code = openDataDir(options, DataAccess::Read)) return code;
    auto dir = replaysFolder(options.dataDir);
    auto files = listReplays(dir);
    if (files.empty()) {
        std::cout << "no replays in " << printable(dir.string()) << '\n';
        return 0;
    }
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string head(1u << 20, '\0');  // headers are small; the drive after them is not read
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // A recording shorter than 1 MiB ends the read early, so the buffer is cut to the bytes
        // that arrived; otherwise the decoder would be handed trailing zeros. A file that cannot
        // be opened gives a count of 0 and an empty header.
        head.resize(static_cast<std::size_t>(in.gcount()));
        std::string why;
        auto h = decodeReplayHeader(head, why);
        std::cout << printable(f.filename().string());
        // A header that does not decode puts its reason on the line and the loop goes on, so one
        // bad file does not hide the others.
        if (!h) std::cout << "\t(" << why << ")";
        else
            std::cout << '\t' << printable(h->started) << '\t' << printable(h->mode) << " level " << h->level << " bus "
                      << h->bus;
        // Checked apart from the header, so a kept file shows as kept even when its header cannot
        // be decoded.
        if (replayKept(f)) std::cout << "\tkept";
        std::cout << '\n';
    }
    return 0;
}

// The mark is an empty file beside the recording: drive.replay gets drive.replay.keep, and the
// recording itself is not touched. Marking twice just opens the same mark again and succeeds.
int keepRecording(const std::string& file) {
    std::error_code ec;
    // With an error_code a missing or unreachable path answers false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        std::cerr << "coachline: " << printable(file) << ": not a readable file\n";
        return 2;
    }
    std::ofstream mark(file + ".keep");
    if (!mark) {
        std::cerr << "coachline: cannot mark " << printable(file) << " to keep\n";
        return 1;
    }
    std::cout << printable(file) << ": kept\n";
    return 0;
}

}  // namespace

std::vector<Command> addReplayCommands(CLI::App& app, AppOptions& options) {
    struct Args {
        std::string file;
        bool list = false, keep = false, window = false;
        double speed = 1.0, from = 0.0;
    };
    // The parser keeps references to these fields and writes them after this function has
    // returned, so the run lambda shares ownership to keep them alive.
    auto args = std::make_shared<Args>();
    CLI::App* replay = app.add_subcommand(
        "replay", "Play a recorded level back (exit 1: the state differs from the recording, 2: a file it refuses)");
    replay->add_option("FILE", args->file, "The recording (a .replay file in the data folder's replays/)");
    replay->add_flag("--list", args->list, "List the recordings in the data folder, newest first");
    replay->add_flag("--keep", args->keep, "Mark FILE to keep: it is never removed to make room");
    replay->add_flag("--window", args->window, "Watch it in a window");
    replay->add_option("--speed", args->speed, "With --window: playback speed")->check(CLI::Range(0.05, 64.0));
    replay->add_option("--from", args->from, "With --window: start at this many seconds of play")
        ->check(CLI::Range(0.0, 86400.0));
    replay->add_option("--data-dir", options.dataDirArg, "Data folder (for --list)")->check(notEmpty());
    auto run = [&options, args, replay] {
        // The order of these tests decides between flags given together: --list ignores FILE and
        // the rest, and --keep only marks the file even when --window is there too.
        if (args->list) return listRecordings(options);
        if (args->file.empty()) {
            std::cerr << "coachline: replay needs a FILE (or --list)\n";
            return 2;
        }
        if (args->keep) return keepRecording(args->file);
        // Counting the options tells a typed value from a default: a typed --speed 1 is refused
        // without --window, although it equals the default.
        if (!args->window && (replay->count("--speed") || replay->count("--from"))) {
            std::cerr << "coachline: --speed and --from go with --window\n";
            return 2;
        }
        if (args->window) {
            // Only for its screenshots (F12): the folder is looked up, not locked.
            if (int code = openDataDir(options, DataAccess::Read)) return code;
            return runReplayWindow(options, args->file, args->speed, args->from);
        }
        return runReplayFile(args->file, options.contentDir, std::cout, std::cerr);
    };
    // The branches need different things, so main does not open the data folder for this command;
    // --list and --window open it themselves.
    return {{replay, run, /*needsDataDir=*/false}};
}

}  // namespace cl::app
