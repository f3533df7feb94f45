#include "platform/tied_spawn.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mrv {

namespace {

// The signals whose handling this program (or a test) may change: the child
// gets their default action back.
constexpr int kResetSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGCHLD, SIGALRM};

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void Fail(int report_fd) {
    const int e = errno;
    (void)!write(report_fd, &e, sizeof e);
    _exit(127);
}

void MoveTo(int from, int to, int report_fd) {
    if (from < 0) return;
    if (from == to) {
        // dup2 onto itself keeps close-on-exec: clear it by hand.
        if (fcntl(to, F_SETFD, 0) != 0) Fail(report_fd);
        return;
    }
    if (dup2(from, to) < 0) Fail(report_fd);
}

}  // namespace

SpawnOutcome SpawnTied(const SpawnSetup& setup) {
    SpawnOutcome outcome;
    // Everything the child needs is built before the fork.
    std::vector<char*> argv;
    for (const auto& a : setup.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        outcome.error = errno;
        return outcome;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        outcome.error = errno;
        close(report[0]);
        close(report[1]);
        return outcome;
    }
    if (pid == 0) {
        close(report[0]);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int sig : kResetSignals) sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (setup.own_process_group) setpgid(0, 0);
        // Tied to the parent: killed when it ends. A parent that ended before
        // this took effect has left the child to init already.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(report[1]);
        if (getppid() != parent) _exit(127);
        // Streams first to free descriptors, in an order that cannot clobber
        // a source: a source below 3 would be one of the targets.
        const int in = setup.stdin_fd, out = setup.stdout_fd, err = setup.stderr_fd;
        int high_in = in, high_out = out, high_err = err;
        for (int* fd : {&high_in, &high_out, &high_err}) {
            if (*fd >= 0 && *fd < 3) {
                *fd = fcntl(*fd, F_DUPFD_CLOEXEC, 3);
                if (*fd < 0) Fail(report[1]);
            }
        }
        MoveTo(high_in, 0, report[1]);
        MoveTo(high_out, 1, report[1]);
        MoveTo(high_err, 2, report[1]);
        if (!setup.cwd.empty() && chdir(setup.cwd.c_str()) != 0) Fail(report[1]);
        execve(setup.program.c_str(), argv.data(), environ);
        Fail(report[1]);
    }
    close(report[1]);
    // Set from both sides, so that the group exists before either side uses it.
    if (setup.own_process_group) setpgid(pid, pid);
    int child_errno = 0;
    ssize_t n;
    do {
        n = read(report[0], &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof child_errno)) {
        waitpid(pid, nullptr, 0);
        outcome.error = child_errno;
        return outcome;
    }
    outcome.pid = pid;
    return outcome;
}

}  // namespace mrv
