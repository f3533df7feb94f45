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
    // A child still running after this long is ended (0 = no limit).
    int time_limit_seconds = 0;
};

struct ChildResult {
    enum class Kind { Exited, Signalled, TimedOut, NotStarted, RedirectFailed };
    Kind kind = Kind::NotStarted;
    int exit_code = 0;   // Exited
    int signal = 0;      // Signalled or TimedOut: the signal that ended it
    int host_errno = 0;  // NotStarted, RedirectFailed
};

// Runs the child to its end, feeding its captured output to on_output as it
// comes. Never waits longer than the time limit (plus a short grace for the
// child to go after SIGTERM).
ChildResult RunChild(const ChildSpec& spec, const std::function<void(std::string_view)>& on_output);

// True when the host file is a regular file the user may execute.
bool IsHostExecutable(const std::string& host_path);

}  // namespace mrv
