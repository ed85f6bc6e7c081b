/*
 * Starts programs with fork and execv and turns how they ended into a CommandResult. The plain run
 * passes input and output through files in a temporary folder, while the full-disk run reads one
 * pipe as the output arrives and can hand it to a watcher. ScopedEnv changes the parent's
 * environment, which the children then inherit, so it must be alive when a program is started.
 */
#include "support/RunCommand.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/TempDir.h"

#ifndef COACHLINE_BINARY
#define COACHLINE_BINARY "coachline"
#endif

namespace cl::test {

CommandResult runCoachline(const std::vector<std::string>& args, const std::string& input) {
    return runProgram(COACHLINE_BINARY, args, input);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        // Copied before setenv, which may make the pointer from getenv invalid.
        old_ = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
}

CommandResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         const std::string& cwd) {
    TempDir io("coachline-run");
    // With files in place of pipes, the child can print any amount while the parent simply waits
    // for it to end.
    const std::string inPath = (io / "in").string(), outPath = (io / "out").string(),
                      errPath = (io / "err").string();
    writeFile(inPath, input);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        // Done before execv, so a relative program path is looked up from CWD, not from the test's
        // own folder.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string bin = program;
        argv.push_back(bin.data());
        // execv takes pointers to writable characters, so the arguments are copied first; the
        // copies must stay put while argv points into them.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stream buffers inherited
        // from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    CommandResult r;
    // A program ended by a signal gives 128 plus its number, so signal 9 comes out as 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

CommandResult runCoachlineOnAFullDisk(const std::vector<std::string>& args, unsigned long maxFileBytes,
                                      const OutputWatch& watch) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // An ignored signal stays ignored across execv, so the setting reaches the program.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{maxFileBytes, maxFileBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> copy = args;
        std::string bin = COACHLINE_BINARY;
        std::vector<char*> argv{bin.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    // The parent's copy of the write end must go, or read would never see the end of the output
    // and the loop below would hang.
    close(fds[1]);
    CommandResult r;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        r.err.append(buf, static_cast<std::size_t>(n));
        if (watch) watch(r.err, pid);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

}  // namespace cl::test
