#pragma once
// The include rules of the source folders, read from the folders themselves: every folder of src/
// that holds a README.md is a unit, and its README's "May include:" line names, in backticks, the
// other units its files may include. A file belongs to the deepest unit above it, so
// platform/desktop/ is a unit of its own inside platform/.

#include <filesystem>
#include <string>
#include <vector>

namespace cl::test {

struct FolderProblem {
    std::string where;    // "src/level/Foo.cpp:12", "src/level/README.md", or the cycle's units
    std::string problem;  // one line
};

// Every include that breaks its folder's rule, every cycle between units, and every top folder
// with a missing or unreadable README. SRC is the src/ folder.
std::vector<FolderProblem> checkFolderRules(const std::filesystem::path& src);

}  // namespace cl::test
