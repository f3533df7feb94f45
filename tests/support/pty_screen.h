#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mrv::test {

// A program run in a pseudo terminal whose screen is read by pyte's
// terminal emulator (tests/support/pty_screen.py): the test scripts what the
// user does and reads what the screen shows.
struct PtyOptions {
    int cols = 80;
    int rows = 25;
    // The program's environment on top of the test's, TERM and LANG only
    // from here (without TERM the program runs with none).
    std::map<std::string, std::string> env;
    std::string cwd;
    bool eight_bit = false;  // a terminal not in UTF-8 mode
    // "wait=TEXT", "keys=TEXT" (\x1b escapes), "snap", "signal=SEGV",
    // "end", "stty": see pty_screen.py.
    std::vector<std::string> steps;
};

struct PtyRun {
    std::vector<std::string> screens;  // each "snap", rows joined by '\n'
    std::optional<int> exit_code;      // from "end"
    std::string stty;                  // from "stty"
    bool timed_out = false;            // a wait or end ran out
    std::string output;                // all the driver printed, for messages
};

// False when python3 or its pyte module is missing (the tests then skip).
bool PtyAvailable();

PtyRun RunInPty(const std::string& program, const std::vector<std::string>& args, const PtyOptions& options);

// Row y (1-based) of a screen.
std::string ScreenRow(const std::string& screen, int y);

}  // namespace mrv::test
