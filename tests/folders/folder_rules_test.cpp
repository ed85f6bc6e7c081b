// The source folders keep the include rules their READMEs state, and have no cycles between them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "folders/FolderRules.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

std::string listed(const std::vector<FolderProblem>& problems) {
    std::string out;
    for (const FolderProblem& p : problems) out += p.where + ": " + p.problem + "\n";
    return out;
}

TEST(FolderRules, EveryIncludeUnderSrcKeepsItsFoldersRuleAndNoFoldersIncludeEachOther) {
    std::vector<FolderProblem> problems = checkFolderRules(std::filesystem::path(COACHLINE_SOURCE_DIR) / "src");
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

std::string readme(const std::string& mayInclude) {
    return "Lives here: things.\nMay include: " + mayInclude + "\nNever includes: the rest.\n";
}

// A tree that keeps its rules: b/ and c/ stand on a/, b/inner/ (a unit inside b/) on a/ and b/.
const std::map<std::string, std::string> kCleanTree = {
    {"a/README.md", readme("nothing.")},
    {"a/A.h", "#pragma once\n#include <vector>\n#include \"a/A2.h\"\n"},
    {"a/A2.h", "#pragma once\n"},
    {"b/README.md", readme("`a/`.")},
    {"b/B.h", "#pragma once\n#include \"a/A.h\"\n#include \"glm/vec3.hpp\"\n"},
    {"b/B.cpp", "#include \"B.h\"\n#include \"../a/A2.h\"\n"},
    {"b/inner/README.md", readme("`a/`, `b/`.")},
    {"b/inner/I.cpp", "#include \"b/B.h\"\n#include \"a/A.h\"\n"},
    {"c/README.md", readme("`a/`.")},
    {"c/C.h", "#pragma once\n#include \"a/A.h\"\n"},
};

TEST(FolderRules, BrokenRulesCyclesAndMissingReadmesAreEachNamed) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // added to or replacing the clean tree's
        std::string where;                                       // "" for no problem at all
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"the clean tree", {}, "", ""},
        {"an include the rule leaves out", {{"b/B.cpp", "#include \"B.h\"\n\n#include \"c/C.h\"\n"}},
         "src/b/B.cpp:3", "includes \"c/C.h\" of c/, but b/ may include only a/"},
        {"a relative include is followed", {{"b/B.cpp", "#include \"../c/C.h\"\n"}},
         "src/b/B.cpp:1", "of c/, but b/ may include only a/"},
        {"a folder with its own README is a unit of its own",
         {{"c/C.h", "#pragma once\n#include \"b/inner/I.h\"\n"}, {"b/inner/I.h", "#pragma once\n"}},
         "src/c/C.h:2", "of b/inner/, but c/ may include only a/"},
        {"an include that leaves src/", {{"b/B.cpp", "#include \"../../tests/x.h\"\n"}},
         "src/b/B.cpp:1", "outside src/"},
        {"a cycle is named even where the rules allow it",
         {{"a/README.md", readme("`b/`.")}, {"a/A2.h", "#include \"b/B.h\"\n"}},
         "a/ -> b/ -> a/", "is a cycle between folders (src/a/A2.h:1, src/b/B.cpp:2)"},
        {"a top folder without a README", {{"d/D.h", "#pragma once\n"}}, "src/d", "has no README.md"},
        {"a README without its rule", {{"b/README.md", "Lives here: things.\nNever includes: the rest.\n"}},
         "src/b/README.md", "has no line starting 'May include:'"},
        {"a rule naming a folder that is not there", {{"b/README.md", readme("`a/`, `lost/`.")}},
         "src/b/README.md", "names `lost/`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("coachline-folders");
        std::map<std::string, std::string> files = kCleanTree;
        for (const auto& [path, text] : c.files) files[path] = text;
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories((dir.path() / "src" / path).parent_path());
            writeFile(dir.path() / "src" / path, text);
        }
        std::vector<FolderProblem> problems = checkFolderRules(dir.path() / "src");
        if (c.where.empty()) {
            EXPECT_TRUE(problems.empty()) << listed(problems);
            continue;
        }
        // A broken rule may bring others after it (a README without its rule makes every include from
        // its folder a break); the one looked for must be among them.
        bool found = std::any_of(problems.begin(), problems.end(), [&](const FolderProblem& p) {
            return p.where == c.where && p.problem.find(c.problem) != std::string::npos;
        });
        EXPECT_TRUE(found) << "looked for " << c.where << ": ..." << c.problem << "...\nfound\n" << listed(problems);
    }
}

}  // namespace
}  // namespace cl::test
