#pragma once
// A child process for tests that kill one midway: it runs BODY with the write end of a pipe to
// tell the parent how far it got; BODY never returns (it ends with _exit or is killed).

#include <sys/types.h>
#include <unistd.h>

namespace cl::test {

struct ChildProcess {
    pid_t pid = -1;    // below 0 when no child could be made
    int reports = -1;  // the parent's end of the pipe
};

template <class Body>
ChildProcess startChild(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        _exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) ::close(fds[0]);
    return {pid, pid < 0 ? -1 : fds[0]};
}

}  // namespace cl::test
