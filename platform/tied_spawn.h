#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace mrv {

// How to start a child program.
struct SpawnSetup {
    std::string program;  // host path, no PATH search
    std::vector<std::string> argv;
    // Descriptors that become the child's standard streams; -1 inherits ours.
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;
    std::string cwd;  // empty: ours
    // A process group of its own, so that the whole group can be ended.
    bool own_process_group = false;
};

struct SpawnOutcome {
    pid_t pid = -1;
    int error = 0;  // the errno that kept the program from starting
};

// Starts a program that cannot outlive this process: it gets SIGKILL when
// this process (the calling thread) ends, however it ends, SIGKILL included.
// The child starts with the default action for every signal this program
// catches or ignores, and with no signal blocked. The program is not
// searched for; an exec or chdir failure comes back as error.
SpawnOutcome SpawnTied(const SpawnSetup& setup);

}  // namespace mrv
