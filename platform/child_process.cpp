#include "platform/child_process.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mrv {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGraceMs = 5000;
constexpr int kFallbackPollMs = 2;  // without a pidfd: how often an ended child is looked for

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

int OpenForChild(const std::string& path, int flags) {
    return open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
}

// A descriptor that becomes readable when the child ends (Linux 5.3 and
// later); -1 where the kernel has none.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

ChildResult Finished(int status, bool timed_out) {
    ChildResult r;
    if (timed_out) {
        r.kind = ChildResult::Kind::TimedOut;
        r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGTERM;
    } else if (WIFEXITED(status)) {
        r.kind = ChildResult::Kind::Exited;
        r.exit_code = WEXITSTATUS(status);
    } else {
        r.kind = ChildResult::Kind::Signalled;
        r.signal = WTERMSIG(status);
    }
    return r;
}

// Waits for the child, reading its output, ending it at the deadline. The
// wait sleeps in poll on the output and on the child's pidfd together, so
// the end of either is seen at once; without a pidfd the child is looked at
// every few milliseconds once its output has closed.
ChildResult Supervise(pid_t pid, int out_fd, const ChildSpec& spec,
                      const std::function<void(std::string_view)>& on_output) {
    const auto start = Clock::now();
    const bool limited = spec.time_limit_seconds > 0;
    const auto deadline = start + std::chrono::seconds(spec.time_limit_seconds);
    bool timed_out = false;
    auto killed_at = Clock::time_point{};
    Fd pidfd(OpenPidFd(pid));
    char buf[4096];
    auto drain = [&] {
        ssize_t n;
        while (out_fd >= 0 && (n = read(out_fd, buf, sizeof buf)) > 0) on_output(std::string_view(buf, static_cast<std::size_t>(n)));
    };
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            drain();  // what is left in the pipe
            return Finished(status, timed_out);
        }
        const auto now = Clock::now();
        if (limited && !timed_out && now >= deadline) {
            timed_out = true;
            killed_at = now;
            kill(-pid, SIGTERM);
        }
        if (timed_out && now - killed_at >= std::chrono::milliseconds(kGraceMs)) kill(-pid, SIGKILL);
        // How long poll may sleep: up to the next step of the time limit.
        int wait_ms = -1;
        if (limited) {
            const auto next = timed_out ? killed_at + std::chrono::milliseconds(kGraceMs) : deadline;
            wait_ms = static_cast<int>(std::max<long long>(
                1, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1));
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
        if (pidfd.get() >= 0) fds[count++] = {pidfd.get(), POLLIN, 0};
        if (pidfd.get() < 0 && out_fd < 0) wait_ms = wait_ms < 0 ? kFallbackPollMs : std::min(wait_ms, kFallbackPollMs);
        const int ready = poll(fds, count, wait_ms);
        if (ready > 0 && out_fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = read(out_fd, buf, sizeof buf);
            if (n > 0) {
                on_output(std::string_view(buf, static_cast<std::size_t>(n)));
            } else if (n == 0 || errno != EAGAIN) {
                out_fd = -1;  // the child closed its end; keep waiting for its exit
            }
        }
    }
}

}  // namespace

bool IsHostExecutable(const std::string& host_path) {
    struct stat st {};
    return stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host_path.c_str(), X_OK) == 0;
}

ChildResult RunChild(const ChildSpec& spec, const std::function<void(std::string_view)>& on_output) {
    ChildResult failed;
    // The redirection files are opened here, so that a failure is known
    // before anything starts.
    Fd in, out, err, pipe_read, pipe_write;
    auto open_or_fail = [&](Fd& fd, const std::string& path, int flags) {
        fd.reset(OpenForChild(path, flags));
        if (fd.get() < 0) {
            failed.kind = ChildResult::Kind::RedirectFailed;
            failed.host_errno = errno;
            return false;
        }
        return true;
    };
    if (spec.stdin_file && !open_or_fail(in, *spec.stdin_file, O_RDONLY)) return failed;
    if (spec.stdout_file &&
        !open_or_fail(out, *spec.stdout_file, O_WRONLY | O_CREAT | (spec.stdout_append ? O_APPEND : O_TRUNC))) {
        return failed;
    }
    if (spec.stderr_file &&
        !open_or_fail(err, *spec.stderr_file, O_WRONLY | O_CREAT | (spec.stderr_append ? O_APPEND : O_TRUNC))) {
        return failed;
    }
    if (spec.capture_output) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) {
            failed.host_errno = errno;
            return failed;
        }
        pipe_read.reset(p[0]);
        pipe_write.reset(p[1]);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int null_in = in.get() < 0 ? OpenForChild("/dev/null", O_RDONLY) : -1;
    Fd null_guard(null_in);
    posix_spawn_file_actions_adddup2(&actions, in.get() >= 0 ? in.get() : null_in, 0);
    const int capture = pipe_write.get();
    if (out.get() >= 0) posix_spawn_file_actions_adddup2(&actions, out.get(), 1);
    else if (capture >= 0) posix_spawn_file_actions_adddup2(&actions, capture, 1);
    if (err.get() >= 0) posix_spawn_file_actions_adddup2(&actions, err.get(), 2);
    else if (capture >= 0) posix_spawn_file_actions_adddup2(&actions, capture, 2);
    if (!spec.host_cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.host_cwd.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that a time-out ends the child's children too;
    // default signal handling, whatever the checker catches.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, spec.host_program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    pipe_write.reset();
    if (rc != 0) {
        failed.kind = ChildResult::Kind::NotStarted;
        failed.host_errno = rc;
        return failed;
    }
    const int read_fd = pipe_read.get();
    // Non-blocking: a grandchild that keeps the pipe open must not hold the
    // checker once the child itself has ended.
    if (read_fd >= 0) fcntl(read_fd, F_SETFL, fcntl(read_fd, F_GETFL) | O_NONBLOCK);
    return Supervise(pid, read_fd, spec, on_output);
}

}  // namespace mrv
