#pragma once
// Runs the built coachline program as a user would and collects what it printed.

#include <string>
#include <vector>

namespace cl::test {

struct CommandResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs COACHLINE_BINARY with ARGS (no shell involved), feeding INPUT on standard input.
CommandResult runCoachline(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace cl::test
