/*
 * Reports this process's id and host name, and whether a given process id may still be running.
 */
#include "platform/process_info.h"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace mrv {

int CurrentProcessId() { return static_cast<int>(getpid()); }

std::string HostName() {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
    return buf;
}

bool ProcessMayBeAlive(int pid) {
    if (pid <= 0) return true;
    // Only ESRCH proves the process is gone; EPERM means it exists under another user.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace mrv
