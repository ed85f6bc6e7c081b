#pragma once
// Each subcommand adds itself to the command line and returns how to run it.

#include <functional>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/AppOptions.h"

namespace cl::app {

struct Command {
    CLI::App* sub = nullptr;
    std::function<int()> run;  // exit code
    bool needsDataDir = true;  // the data folder is made (and the log opened) before run
    DataAccess access = DataAccess::Write;  // Read: only looked at, so usable beside a running game
    bool needsContent = true;  // stops with exit code 2 before run when the content folder is missing
};

// For folder options: an empty value (a variable that was never set, say) is a mistake, not a
// way to ask for the default.
inline const CLI::Validator& notEmpty() {
    static const CLI::Validator v(
        [](std::string& value) {
            return value.empty() ? std::string("must not be empty (leave the option out for the default)")
                                 : std::string();
        },
        "", "NOT_EMPTY");
    return v;
}

std::vector<Command> addSaveCommands(CLI::App& app, AppOptions& options);
std::vector<Command> addContentCommands(CLI::App& app, AppOptions& options);
std::vector<Command> addDesktopCommands(CLI::App& app, AppOptions& options);
std::vector<Command> addPlayCommands(CLI::App& app, AppOptions& options);
std::vector<Command> addScriptCommands(CLI::App& app, AppOptions& options);
std::vector<Command> addShareCommands(CLI::App& app, AppOptions& options);
std::vector<Command> addReplayCommands(CLI::App& app, AppOptions& options);

}  // namespace cl::app
