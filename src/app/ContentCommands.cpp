// `coachline check-content`: every scene and template checked without running the game.
#include <algorithm>
#include <iostream>
#include <sstream>

#include "app/Commands.h"
#include "setup/GameSetup.h"
#include "platform/audio/ClipFiles.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/TextFile.h"
#include "platform/graphics/ModelLibrary.h"

namespace cl::app {
namespace {

// Every model that content names exists and loads; then "models: N problems". 1 with problems.
int checkModels(const std::filesystem::path& contentDir, std::ostream& out) {
    auto problems = modelProblems(contentDir);
    for (const auto& p : problems) out << p.text() << '\n';
    out << "models: " << problems.size() << " problems\n";
    return problems.empty() ? 0 : 1;
}

}  // namespace

std::vector<Command> addContentCommands(CLI::App& app, AppOptions& options) {
    CLI::App* check = app.add_subcommand("check-content",
                                         "Check every scene and template; print each problem as FILE:POINTER: message");
    // --content may also stand after the command name: `check-content --content DIR`.
    check->add_option("--content", options.contentDirArg, "The content folder (default: the game's own)")
        ->check(notEmpty());
    return {{check, [&options] {
                 // Problems quote the files' own texts: each line is escaped before it is shown.
                 std::ostringstream report;
                 int code = checkContent(options.contentDir, gameTypes(), report, {checkNamedClips});
                 code = std::max(code, checkModels(options.contentDir, report));
                 std::istringstream lines(report.str());
                 for (std::string line; std::getline(lines, line);) std::cout << printable(line) << '\n';
                 return code;
             },
             /*needsDataDir=*/false}};
}

}  // namespace cl::app
