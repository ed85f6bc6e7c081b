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

// The same for any program, found by its path (the project's scripts, say).
CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "");

// Sets an environment variable for the programs a test starts, and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace cl::test
