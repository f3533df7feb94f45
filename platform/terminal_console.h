#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace mrv {

// Whether the programs can show their screens on the terminal they were
// started from.
enum class TerminalFit {
    Usable,       // a terminal that terminfo knows, with room for 80x25
    NoTerminal,   // standard input or output is not a terminal
    UnknownType,  // TERM missing, unknown to terminfo, or a terminal that cannot place the cursor
    TooSmall,     // fewer than 80 columns or 25 rows
};

struct TerminalProbe {
    TerminalFit fit = TerminalFit::NoTerminal;
    std::string type;  // TERM as set, "" when it is not
    int cols = 0;
    int rows = 0;
    // The PC text mode that fits: 50 rows on a terminal of 50 rows or more,
    // else 25.
    int text_rows = 25;
};

// Looks at the terminal on standard input and output without taking it
// over.
TerminalProbe ProbeTerminal();

// Why the screens cannot use the terminal, for the user ("TERM is not set",
// "The terminal has 79x24, the screens need 80x25"); empty when they can or
// there is no terminal.
std::string TerminalProblem(const TerminalProbe& probe);

// The console of a run in a terminal: the text screen drawn with ncursesw
// (CP437 shown as Unicode, or through the terminal's line-drawing set where
// the locale cannot show it; the 16 text colours on 8 backgrounds, blink),
// terminal keys turned into BIOS key codes (Alt+letter as the BIOS gives
// it), the cursor shapes and the bell. Nothing unless ProbeTerminal finds
// the terminal usable. Closing it gives the terminal back as it was found;
// a terminal without a separate full-screen page is left cleared.
std::unique_ptr<Console> OpenTerminalConsole();

// Gives the terminal back at once, for ends that run no destructors (the
// run-time error report, a fatal signal): colours reset, cursor shown, the
// full-screen page left (or, where there is none, the last picture kept and
// the cursor put below it), the line settings as they were found. Uses only
// write() and tcsetattr(), so it may run inside a signal handler; does
// nothing when no terminal console is open or it has already run.
void RestoreTerminal();

}  // namespace mrv
