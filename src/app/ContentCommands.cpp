// `coachline check-content`: every scene and template checked without running the game.
#include <iostream>

#include "app/Commands.h"
#include "setup/GameSetup.h"
#include "platform/content/ContentLibrary.h"

namespace cl::app {

std::vector<Command> addContentCommands(CLI::App& app, AppOptions& options) {
    CLI::App* check = app.add_subcommand("check-content",
                                         "Check every scene and template; print each problem as FILE:POINTER: message");
    // --content may also stand after the command name: `check-content --content DIR`.
    check->add_option("--content", options.contentDirArg, "The content folder (default: the game's own)");
    return {{check, [&options] {
                 registerGameTypes();
                 return checkContent(options.contentDir, std::cout);
             },
             /*needsDataDir=*/false}};
}

}  // namespace cl::app
