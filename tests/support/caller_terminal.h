#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mrv::test {

// The checker run headless with a caller on its COM port 1: pyte's
// terminal emulator on the far end of a pseudo terminal or a socket
// (tests/support/caller_terminal.py), decoding code page 437.
struct CallerOptions {
    std::string link = "pty";  // "pty", "socket" or "stdio"
    bool answer = false;       // the terminal answers the cursor position request
    std::string drop_on;       // the caller hangs up once the screen shows this
    bool no_read = false;      // the caller never reads
    std::map<std::string, std::string> env;
    std::string cwd;
};

struct CallerScreen {
    std::vector<std::string> rows;   // 24 rows of UTF-8 text
    std::vector<std::string> attrs;  // 24 rows of 80 two-digit hex PC attributes
    std::string row(int y) const;    // 1-based; empty when missing
    // The PC attribute of the cell at column x, row y (1-based).
    std::uint8_t attr(int x, int y) const;
    std::string text() const;
};

struct CallerRun {
    std::vector<CallerScreen> screens;  // before each clear, then the last
    std::optional<int> exit_code;
    long bytes = 0;        // what the caller received
    bool eof = false;      // the caller's end read end-of-file
    bool dropped = false;  // the caller hung up
    bool timed_out = false;
    std::string output;    // all the driver printed, for messages
};

CallerRun RunWithCaller(const std::string& program, const std::vector<std::string>& args, const CallerOptions& options);

}  // namespace mrv::test
