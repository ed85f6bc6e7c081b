// `coachline script FILE`: scripted headless play for designers and QA.
#include <iostream>

#include "app/Commands.h"
#include "setup/GameSetup.h"
#include "players/ScriptRunner.h"

namespace cl::app {

std::vector<Command> addScriptCommands(CLI::App& app, AppOptions& options) {
    CLI::App* script = app.add_subcommand(
        "script", "Play the game headless under a script of commands and checks (exit 1: a check failed, 2: a bad line)");
    auto file = std::make_shared<std::string>();
    script->add_option("FILE", *file, "The script: one command a line, # for comments")->required();
    // --data-dir may also stand after the command name; without it a temporary folder is used.
    script->add_option("--data-dir", options.dataDirArg, "Data folder to play in (default: a fresh temporary one)")
        ->check(notEmpty());
    script->add_flag("--offline", options.offline, "Behave as if the device had no network");
    return {{script,
             [&options, file] {
                 RunDataDir data;  // a script never touches a player's saves unless told to
                 if (int code = data.open(options)) return code;
                 GameSetupOptions setup;
                 setup.dataDir = options.dataDir;
                 setup.contentDir = options.contentDir;
                 setup.offline = options.offline;
                 setup.recordReplays = true;
                 return runScriptFile(*file, setup, std::cout, std::cerr);
             },
             /*needsDataDir=*/false}};
}

}  // namespace cl::app
