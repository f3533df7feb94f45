#pragma once

// Header-only.

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace mrv::test {

// fork() for a test's helper process (another node holding a file, a
// daemon): the child gets SIGKILL when the test binary ends, however it
// ends, so a failing or crashing test never leaves one behind. Returns as
// fork() does.
inline pid_t ForkTied() {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);  // the test ended before the line above
    }
    return pid;
}

}  // namespace mrv::test
