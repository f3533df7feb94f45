#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fatal_signals.h"
#include "platform/tied_spawn.h"

namespace mrv {

namespace {

using Clock = std::chrono::steady_clock;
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

ChildResult Finished(int status, ChildResult::Kind ended_by) {
    ChildResult r;
    if (ended_by != ChildResult::Kind::Exited) {
        r.kind = ended_by;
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

// True once the child has ended; it stays a zombie (not reaped), so that
// its process group id cannot be taken by another process yet.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits for the child, reading its output, ending it at the deadline or on
// a cancel request. The wait sleeps in poll on the output, the child's pidfd
// and the cancel wake-up together, so each is seen at once; without a pidfd
// the child is looked at every few milliseconds once its output has closed.
ChildResult Supervise(pid_t pid, int out_fd, const ChildSpec& spec,
                      const std::function<void(std::string_view)>& on_output) {
    const auto start = Clock::now();
    const bool limited = spec.time_limit_seconds > 0;
    const auto deadline = start + std::chrono::seconds(spec.time_limit_seconds);
    auto ended_by = ChildResult::Kind::Exited;  // until the time limit or a cancel ends it
    auto term_at = Clock::time_point{};
    const bool watched = static_cast<bool>(spec.keep_going);
    const auto watch_every = std::chrono::milliseconds(std::max(1, spec.watch_interval_ms));
    auto next_watch = start + watch_every;
    Fd pidfd(OpenPidFd(pid));
    const int wake_fd = CancelWakeFd();
    char buf[4096];
    auto drain = [&] {
        ssize_t n;
        while (out_fd >= 0 && (n = read(out_fd, buf, sizeof buf)) > 0) on_output(std::string_view(buf, static_cast<std::size_t>(n)));
    };
    auto end_group = [&](ChildResult::Kind why) {
        ended_by = why;
        term_at = Clock::now();
        kill(-pid, SIGTERM);
    };
    for (;;) {
        if (HasEnded(pid)) {
            // What the child started goes with it.
            kill(-pid, SIGKILL);
            drain();  // what is left in the pipe
            int status = 0;
            waitpid(pid, &status, 0);
            return Finished(status, ended_by);
        }
        const auto now = Clock::now();
        if (ended_by == ChildResult::Kind::Exited) {
            if (CancelRequested()) {
                end_group(ChildResult::Kind::Cancelled);
            } else if (limited && now >= deadline) {
                end_group(ChildResult::Kind::TimedOut);
            } else if (watched && now >= next_watch) {
                if (!spec.keep_going()) end_group(ChildResult::Kind::Stopped);
                next_watch = Clock::now() + watch_every;
            }
        }
        const bool ending = ended_by != ChildResult::Kind::Exited;
        const auto kill_at = term_at + std::chrono::milliseconds(kChildGraceMs);
        if (ending && now >= kill_at) kill(-pid, SIGKILL);
        // How long poll may sleep: up to the next step of the time limit or
        // the next look of the watch.
        int wait_ms = -1;
        if (ending || limited || watched) {
            auto next = ending ? kill_at : limited ? deadline : next_watch;
            if (!ending && watched) next = std::min(next, next_watch);
            wait_ms = static_cast<int>(std::max<long long>(
                1, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1));
            if (ending && now >= kill_at) wait_ms = kFallbackPollMs;
        }
        pollfd fds[3];
        nfds_t count = 0;
        int out_slot = -1;
        if (out_fd >= 0) {
            out_slot = static_cast<int>(count);
            fds[count++] = {out_fd, POLLIN, 0};
        }
        if (pidfd.get() >= 0) fds[count++] = {pidfd.get(), POLLIN, 0};
        int wake_slot = -1;
        if (wake_fd >= 0 && !ending) {
            wake_slot = static_cast<int>(count);
            fds[count++] = {wake_fd, POLLIN, 0};
        }
        if (pidfd.get() < 0 && out_fd < 0) wait_ms = wait_ms < 0 ? kFallbackPollMs : std::min(wait_ms, kFallbackPollMs);
        const int ready = poll(fds, count, wait_ms);
        if (ready > 0 && out_slot >= 0 && (fds[out_slot].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = read(out_fd, buf, sizeof buf);
            if (n > 0) {
                on_output(std::string_view(buf, static_cast<std::size_t>(n)));
            } else if (n == 0 || errno != EAGAIN) {
                out_fd = -1;  // the child closed its end; keep waiting for its exit
            }
        }
        // A wake-up left over from a request that has been dealt with must
        // not keep poll from sleeping.
        if (ready > 0 && wake_slot >= 0 && (fds[wake_slot].revents & POLLIN) && !CancelRequested()) DrainCancelWake();
    }
}

// An unnamed file in memory holding text, read from its start.
int TextFile(const std::string& text) {
    const int fd = memfd_create("mrv-child-text", MFD_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string ReadWhole(int fd) {
    std::string text;
    if (lseek(fd, 0, SEEK_SET) != 0) return text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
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
    if (spec.stdin_text) {
        in.reset(TextFile(*spec.stdin_text));
        if (in.get() < 0) {
            failed.host_errno = errno;
            return failed;
        }
    } else if (spec.stdin_file && !open_or_fail(in, *spec.stdin_file, O_RDONLY)) {
        return failed;
    }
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
    if (spec.stderr_text && err.get() < 0) {
        err.reset(memfd_create("mrv-child-stderr", MFD_CLOEXEC));
        if (err.get() < 0) {
            failed.host_errno = errno;
            return failed;
        }
    }
    Fd null_in(in.get() < 0 ? OpenForChild("/dev/null", O_RDONLY) : -1);

    SpawnSetup setup;
    setup.program = spec.host_program;
    setup.argv = spec.argv;
    setup.cwd = spec.host_cwd;
    setup.stdin_fd = in.get() >= 0 ? in.get() : null_in.get();
    setup.stdout_fd = out.get() >= 0 ? out.get() : pipe_write.get();
    setup.stderr_fd = err.get() >= 0 ? err.get() : pipe_write.get();
    // Its own process group, so that a time-out or a cancel ends the child's
    // children too.
    setup.own_process_group = true;
    const SpawnOutcome started = SpawnTied(setup);
    pipe_write.reset();
    if (started.pid < 0) {
        failed.kind = ChildResult::Kind::NotStarted;
        failed.host_errno = started.error;
        return failed;
    }
    const int read_fd = pipe_read.get();
    // Non-blocking: a grandchild that keeps the pipe open must not hold the
    // checker once the child itself has ended.
    if (read_fd >= 0) fcntl(read_fd, F_SETFL, fcntl(read_fd, F_GETFL) | O_NONBLOCK);
    const ChildResult result = Supervise(started.pid, read_fd, spec, on_output);
    if (spec.stderr_text && !spec.stderr_file) *spec.stderr_text = ReadWhole(err.get());
    return result;
}

}  // namespace mrv
