#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// A child program started directly (no shell), as the host sees it.
struct ChildSpec {
    std::string host_program;
    std::vector<std::string> argv;  // argv[0] first
    std::string host_cwd;
    // Standard streams: a host file to read or write instead of the
    // inherited one. With capture_output set, standard output and error go to
    // on_output instead (those not redirected to a file).
    std::optional<std::string> stdin_file;
    std::optional<std::string> stdout_file;
    bool stdout_append = false;
    std::optional<std::string> stderr_file;
    bool stderr_append = false;
    bool capture_output = false;
    // What the child reads on standard input, given whole (in place of
    // stdin_file).
    std::optional<std::string> stdin_text;
    // When set, standard error (not redirected to a file) is kept here,
    // apart from the captured output, once the child has ended.
    std::string* stderr_text = nullptr;
    // A child still running after this long is ended (0 = no limit).
    int time_limit_seconds = 0;
    // Asked about every watch_interval_ms while the child runs (when set):
    // false ends the child and its group as the time limit does (Stopped).
    // What the child writes can be measured here while it writes it.
    std::function<bool()> keep_going;
    int watch_interval_ms = 100;
};

// How long a child that is asked to end (SIGTERM to its process group) has
// before it and its group are killed.
constexpr int kChildGraceMs = 2000;

struct ChildResult {
    // Cancelled: a cancel request (SIGINT, SIGTERM, SIGHUP to this process)
    // ended the child before it was done. Stopped: keep_going said no.
    enum class Kind { Exited, Signalled, TimedOut, Cancelled, Stopped, NotStarted, RedirectFailed };
    Kind kind = Kind::NotStarted;
    int exit_code = 0;   // Exited
    int signal = 0;      // Signalled, TimedOut, Cancelled or Stopped: the signal that ended it
    int host_errno = 0;  // NotStarted, RedirectFailed
};

// Runs the child to its end, feeding its captured output to on_output as it
// comes. The child runs in a process group of its own and is tied to this
// process: it is killed when this process dies, even by SIGKILL. At the time
// limit, when keep_going says no, or at once on a cancel request, the whole
// group gets SIGTERM, and
// SIGKILL after kChildGraceMs. Whatever of the group is left when the child
// has ended is killed too: nothing it started outlives it.
ChildResult RunChild(const ChildSpec& spec, const std::function<void(std::string_view)>& on_output);

// True when the host file is a regular file the user may execute.
bool IsHostExecutable(const std::string& host_path);

}  // namespace mrv
