#pragma once
// Runs the built coachline program as a user would and collects what it printed.

#include <functional>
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

// The same for any program, found by its path (the project's scripts, say), in the working
// folder CWD when one is given.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "", const std::string& cwd = "");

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

// Runs it as a full disk would treat it: no file may grow past MAX_FILE_BYTES (a file-size limit
// with its signal ignored, so such writes fail with EFBIG). Standard output and error come back
// together in `err`, through a pipe, which the limit does not touch. WATCH, when given, sees the
// output so far after every read, with the process id, to signal it.
using OutputWatch = std::function<void(const std::string& soFar, int pid)>;
CommandResult runCoachlineOnAFullDisk(const std::vector<std::string>& args, unsigned long maxFileBytes,
                                      const OutputWatch& watch = {});

}  // namespace cl::test
