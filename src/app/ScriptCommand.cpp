// `coachline script FILE`: scripted headless play for designers and QA.
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "app/Commands.h"
#include "setup/GameSetup.h"
#include "setup/ScriptRunner.h"

namespace cl::app {
namespace {

// A fresh folder under the system's temporary folder, so a script never touches a player's saves.
std::filesystem::path makeTempDataDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "coachline-script-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

std::vector<Command> addScriptCommands(CLI::App& app, AppOptions& options) {
    CLI::App* script = app.add_subcommand(
        "script", "Play the game headless under a script of commands and checks (exit 1: a check failed, 2: a bad line)");
    auto file = std::make_shared<std::string>();
    script->add_option("FILE", *file, "The script: one command a line, # for comments")->required();
    // --data-dir may also stand after the command name; without it a temporary folder is used.
    script->add_option("--data-dir", options.dataDirArg, "Data folder to play in (default: a fresh temporary one)");
    script->add_flag("--offline", options.offline, "Behave as if the device had no network");
    return {{script,
             [&options, file] {
                 std::filesystem::path temp;
                 if (options.dataDirArg.empty()) {
                     temp = makeTempDataDir();
                     if (temp.empty()) {
                         std::cerr << "coachline: cannot make a temporary data folder\n";
                         return 1;
                     }
                     options.dataDirArg = temp.string();
                 }
                 if (int code = openDataDir(options)) return code;
                 GameSetupOptions setup;
                 setup.dataDir = options.dataDir;
                 setup.contentDir = options.contentDir;
                 setup.offline = options.offline;
                 int code = runScriptFile(*file, setup, std::cout, std::cerr);
                 if (!temp.empty()) {
                     log::setFile({});
                     std::error_code ec;
                     std::filesystem::remove_all(temp, ec);
                 }
                 return code;
             },
             /*needsDataDir=*/false}};
}

}  // namespace cl::app
