#pragma once

#include <memory>
#include <optional>

namespace mrv {

// The PC console's services that are not the screen contents: the cursor
// shape, the speaker and the keyboard lamps. The default does nothing, which
// is also what a run without a terminal gets; the terminal back end replaces
// it.
class Console {
public:
    virtual ~Console() = default;
    // BIOS video service 1: start and end scan line; start 20h hides it.
    virtual void set_cursor_shape(int first_line, int last_line) { (void)first_line; (void)last_line; }
    // The speaker's beep (BEL).
    virtual void bell() {}
    // The next key code as the BIOS keyboard gives it (an extended key comes
    // as 0 and then its scan code), or nothing when no key is waiting.
    virtual std::optional<int> poll_key() { return std::nullopt; }
};

Console& ActiveConsole();
// Installs a console; returns the one it replaces.
std::unique_ptr<Console> InstallConsole(std::unique_ptr<Console> console);

}  // namespace mrv
