/*
 * Examines the terminal on standard input and output without taking it over. It sorts the terminal
 * as usable, absent, of an unknown type or too small, and turns that verdict into a message for
 * the user. Terminfo supplies the type's abilities and sizes. The kernel's window size, when it
 * reports one, replaces terminfo's column and line counts.
 */
#include "platform/terminal_console.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

// Kept apart from the console: <term.h> defines the capability names
// (bell, lines, columns) as macros.

namespace mrv {

namespace {
constexpr int kMinCols = 80;
constexpr int kMinRows = 25;
constexpr int kTallRows = 50;

bool Valid(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1) && *cap != '\0'; }
}  // namespace

TerminalProbe ProbeTerminal() {
    TerminalProbe probe;
    if (const char* term = std::getenv("TERM")) probe.type = term;
    // Either stream being redirected means no terminal, even when the other one is a terminal.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return probe;
    probe.fit = TerminalFit::UnknownType;
    if (probe.type.empty()) return probe;
    int status = 0;
    // Passing a status pointer makes setupterm return an error for an unknown type instead of
    // printing and exiting.
    if (setupterm(probe.type.c_str(), STDOUT_FILENO, &status) != OK) return probe;
    const bool hardcopy = tigetflag("hc") > 0;
    const bool addressable = Valid(tigetstr("cup"));
    int cols = tigetnum("cols"), rows = tigetnum("lines");
    // Every capability needed is read before the terminfo entry is freed.
    del_curterm(cur_term);
    if (hardcopy || !addressable) return probe;
    winsize size{};
    // A zero size from the ioctl is ignored, keeping terminfo's counts.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        cols = size.ws_col;
        rows = size.ws_row;
    }
    // tigetnum returns negative values for a missing capability, clamped here to 0.
    probe.cols = std::max(cols, 0);
    probe.rows = std::max(rows, 0);
    // A 132x60 window gives 50 text rows; a 100x40 one gives 25.
    probe.text_rows = probe.rows >= kTallRows ? kTallRows : kMinRows;
    // Both minimums must hold: 80x24 or 79x25 is TooSmall.
    probe.fit = probe.cols >= kMinCols && probe.rows >= kMinRows ? TerminalFit::Usable : TerminalFit::TooSmall;
    return probe;
}

std::string TerminalProblem(const TerminalProbe& probe) {
    switch (probe.fit) {
        case TerminalFit::UnknownType:
            if (probe.type.empty()) return "TERM is not set";
            return "Terminal type \"" + probe.type + "\" is unknown to terminfo or cannot place the cursor";
        case TerminalFit::TooSmall:
            return "The terminal has " + std::to_string(probe.cols) + "x" + std::to_string(probe.rows) +
                   ", the screens need " + std::to_string(kMinCols) + "x" + std::to_string(kMinRows);
        case TerminalFit::Usable:
        case TerminalFit::NoTerminal: break;
    }
    return {};
}

}  // namespace mrv
