#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace mrv {

// The 16-bit result code a DOS start gave, by range: the exit code (0..255);
// kAbnormalEnd + signal for a child ended by a signal, the time limit, a
// cancel or the watch; kNotFound + what was not found; kStartRefused + the
// DOS error; kRedirection (+ the DOS error) for a redirection that failed.
namespace exec_result {
constexpr std::uint16_t kAbnormalEnd = 0x100;
constexpr std::uint16_t kNotFound = 0x200;
constexpr std::uint16_t kStartRefused = 0x300;
constexpr std::uint16_t kRedirection = 0x600;
}  // namespace exec_result

// What was not found when a program was to start (kNotFound + this).
namespace not_found {
constexpr std::uint16_t kProgram = 0;
constexpr std::uint16_t kBadName = 3;           // wildcards or bad dots in the name
constexpr std::uint16_t kCommandProcessor = 7;  // a batch file, and no command processor for it
}  // namespace not_found

// How a program the runner started ended, and what it wrote.
struct ExecResult {
    enum class End {
        Exited,             // ran to its end with exit_code
        NotFound,           // nothing to start: not_found says what was missing
        StartRefused,       // the program could not start: dos_error
        RedirectionFailed,  // a redirection could not be set up: dos_error (0: its text was bad)
        Signalled,          // ended by a signal of its own or from elsewhere
        TimedOut,           // ended at the time limit
        Cancelled,          // ended by a cancel request to this run
        Stopped,            // ended by the watch, for stop_reason
    };

    End end = End::Exited;
    std::uint8_t exit_code = 0;
    std::uint16_t not_found = not_found::kProgram;
    std::uint16_t dos_error = 0;
    int signal = 0;  // the signal that ended it, for the four abnormal ends
    std::string stop_reason;
    // The lines the child wrote to the window (standard output and error
    // not redirected to a file), kept for the debug file.
    std::vector<std::string> output;

    static ExecResult exited(int code);
    static ExecResult missing(std::uint16_t what);
    static ExecResult refused(std::uint16_t error);
    static ExecResult redirection_failed(std::uint16_t error);
    // The end the host reported, a DOS error in place of a host one.
    static ExecResult from_child(const ChildResult& child);

    bool ran() const { return end != End::NotFound && end != End::StartRefused && end != End::RedirectionFailed; }
    bool ended_abnormally() const { return ran() && end != End::Exited; }
    // The DOS error of a start that failed, 0 when the program ran or
    // simply was not there.
    std::uint16_t start_error() const { return ran() || end == End::NotFound ? 0 : dos_error; }
    // The 16-bit DOS result: type * 256 + exit code for a program that ran,
    // the exec_result ranges for one that did not.
    std::uint16_t dos_exit_code() const;
};

}  // namespace mrv
