/*
 * Builds ExecResult values for each way a start can end and folds them into one 16-bit DOS code.
 * Each named constructor sets one End with its detail field; from_child maps the host child's end,
 * turning a host errno into a DOS error for starts that failed; dos_exit_code adds the detail to
 * the base of its range.
 */
#include "exec/exec_result.h"

#include "platform/host_error.h"

namespace mrv {

ExecResult ExecResult::exited(int code) {
    ExecResult r;
    // Only the low byte is kept, so an exit code of 257 reads as 1.
    r.exit_code = static_cast<std::uint8_t>(code & 0xFF);
    return r;
}

ExecResult ExecResult::missing(std::uint16_t what) {
    ExecResult r;
    r.end = End::NotFound;
    r.not_found = what;
    return r;
}

ExecResult ExecResult::refused(std::uint16_t error) {
    ExecResult r;
    r.end = End::StartRefused;
    r.dos_error = error;
    return r;
}

ExecResult ExecResult::redirection_failed(std::uint16_t error) {
    ExecResult r;
    r.end = End::RedirectionFailed;
    r.dos_error = error;
    return r;
}

ExecResult ExecResult::from_child(const ChildResult& child) {
    using Kind = ChildResult::Kind;
    ExecResult r;
    switch (child.kind) {
        case Kind::Exited:
            return exited(child.exit_code);
        case Kind::NotStarted:
            // A start the host refused, or a redirection it could not open, carries errno; it is
            // translated so callers only ever see DOS error codes.
            return refused(code_of(DosErrorFromErrno(child.host_errno)));
        case Kind::RedirectFailed:
            return redirection_failed(code_of(DosErrorFromErrno(child.host_errno)));
        case Kind::Signalled:
            r.end = End::Signalled;
            break;
        case Kind::TimedOut:
            r.end = End::TimedOut;
            break;
        case Kind::Cancelled:
            r.end = End::Cancelled;
            break;
        case Kind::Stopped:
            r.end = End::Stopped;
            break;
    }
    // Reached only by the four abnormal ends; the other kinds returned above.
    r.signal = child.signal;
    return r;
}

std::uint16_t ExecResult::dos_exit_code() const {
    switch (end) {
        case End::Exited:
            return exit_code;
        case End::NotFound:
            // A bad name, for instance, gives 0x200 + 3 = 0x203.
            return static_cast<std::uint16_t>(exec_result::kNotFound + not_found);
        case End::StartRefused:
            return static_cast<std::uint16_t>(exec_result::kStartRefused + dos_error);
        case End::RedirectionFailed:
            return static_cast<std::uint16_t>(exec_result::kRedirection + dos_error);
        case End::Signalled:
        case End::TimedOut:
        case End::Cancelled:
        case End::Stopped:
            break;
    }
    // A child ended by signal 9 gives 0x100 + 9 = 0x109; only the signal's low byte counts, and a
    // time limit, cancel or stop uses whatever signal the child reported.
    return static_cast<std::uint16_t>(exec_result::kAbnormalEnd + (signal & 0xFF));
}

}  // namespace mrv
