// coachline: the game and its tools on one command line.
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/AppOptions.h"
#include "app/Commands.h"
#include "platform/core/Allocator.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

// Registers the subcommands with one CLI11 parser, parses the arguments, then runs a single
// command and returns its exit code. The add functions get `options` by reference, so parsing
// fills the same object that the chosen command's `run` reads later. Logging, the content folder
// and the data folder are settled in between, in that order.
int main(int argc, char** argv) {
    using namespace cl;
    setUpAllocator();
    app::AppOptions options;

    CLI::App cli{"Coachline: drive the bus, pick up the passengers, beat the clock."};
    cli.name("coachline");
    cli.set_version_flag("--version", std::string("coachline ") + COACHLINE_VERSION);
    cli.add_option("--data-dir", options.dataDirArg,
                   "Folder for saved progress and the log (default $XDG_DATA_HOME/coachline, "
                   "else ~/.local/share/coachline)")->check(app::notEmpty());
    cli.add_option("--content", options.contentDirArg,
                   "Content folder to use instead of the game's own (" + app::defaultContentDir().string() + ")")
        ->check(app::notEmpty());
    cli.add_option("--log-level", options.logLevelArg, "debug, info, warn, error or off")
        ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
    cli.require_subcommand(0, 1);
    // Subcommands copy this setting when they are created, so it has to come before the add calls
    // below. It lets `coachline autoplay --log-level debug` work, with the main option after the
    // command name.
    cli.fallthrough();

    std::vector<app::Command> commands;
    for (auto& c : app::addSaveCommands(cli, options)) commands.push_back(std::move(c));
    for (auto& c : app::addContentCommands(cli, options)) commands.push_back(std::move(c));
    for (auto& c : app::addDesktopCommands(cli, options)) commands.push_back(std::move(c));
    for (auto& c : app::addPlayCommands(cli, options)) commands.push_back(std::move(c));
    for (auto& c : app::addScriptCommands(cli, options)) commands.push_back(std::move(c));
    for (auto& c : app::addShareCommands(cli, options)) commands.push_back(std::move(c));
    for (auto& c : app::addReplayCommands(cli, options)) commands.push_back(std::move(c));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // CLI::Success derives from CLI::ParseError, so this handler must stand first, or --help
        // would be reported as an error with exit code 2.
        return cli.exit(e);  // --help (of the command asked about) or --version
    } catch (const CLI::ParseError& e) {
        std::cerr << "coachline: " << printable(e.what()) << '\n';  // it may quote the arguments
        return 2;
    }

    parseLogLevel(options.logLevelArg, options.logLevel);
    log::setLevel(options.logLevel);

    options.contentDir = options.contentDirArg.empty() ? app::defaultContentDir()
                                                        : std::filesystem::path(options.contentDirArg);
    // No command: the game itself, as `play` with its defaults.
    app::Command* chosen = nullptr;
    // `chosen` points into `commands`, so nothing may be added to the vector from here on.
    for (auto& c : commands)
        if (c.sub && c.sub->parsed()) chosen = &c;
    if (!chosen)
        for (auto& c : commands)
            if (c.sub && c.sub->get_name() == "play") chosen = &c;
    if (!chosen) {
        std::cout << cli.help();
        return 0;
    }
    if (chosen->needsContent)
        if (int code = app::checkContentDir(options)) return code;
    // Commands such as `autoplay` and `script` clear this flag because their `run` opens a
    // RunDataDir itself.
    if (chosen->needsDataDir)
        if (int code = app::openDataDir(options, chosen->access)) return code;
    if (chosen->needsContent) log::debug(str("content folder: ", options.contentDir.string()));
    return chosen->run();
}
