// `coachline share`: the text the menu's share button puts on the clipboard, for a terminal.
#include <iostream>

#include "app/Commands.h"
#include "frontend/Sharing.h"

namespace cl::app {

std::vector<Command> addShareCommands(CLI::App& app, AppOptions&) {
    CLI::App* share = app.add_subcommand("share", "Print what the share button shares: the title, then the text");
    return {{share, [] {
                 std::cout << kGameTitle << '\n' << menuShareBody() << '\n';
                 return 0;
             },
             /*needsDataDir=*/false, DataAccess::Write, /*needsContent=*/false}};
}

}  // namespace cl::app
