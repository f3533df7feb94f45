#pragma once

#include <memory>

#include "platform/console.h"

namespace mrv {

// The console of a run in a terminal: the text screen drawn with ncursesw
// (CP437 shown as Unicode, the 16 text colours on 8 backgrounds, blink),
// terminal keys turned into BIOS key codes, the cursor shapes and the bell.
// Nothing when standard input or output is not a terminal.
std::unique_ptr<Console> OpenTerminalConsole();

}  // namespace mrv
