#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace mrv {

// One character cell of the text screen: a CP437 character and its
// attribute (background * 16 + foreground, bit 7 blink).
struct ScreenCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The PC console's services: showing the text screen, the cursor, the
// keyboard and the speaker. This default is the console of a run without a
// terminal: it shows nothing and, asked for a key, answers Esc at once, so
// that no prompt ever waits for a key that cannot come. The terminal back end
// and the tests' scripted console replace it.
class Console {
public:
    virtual ~Console() = default;

    // Shows the screen: cols x rows cells, row by row, with the cursor at
    // (cursor_x, cursor_y), 0-based. Only cells that changed need sending.
    virtual void present(std::span<const ScreenCell> cells, int cols, int rows, int cursor_x, int cursor_y) {
        (void)cells; (void)cols; (void)rows; (void)cursor_x; (void)cursor_y;
    }
    // BIOS video service 1: start and end scan line; start 20h hides it.
    virtual void set_cursor_shape(int first_line, int last_line) { (void)first_line; (void)last_line; }
    // The speaker's beep (BEL); tones sound as a beep.
    virtual void bell() {}
    // The next key code as the BIOS keyboard gives it (an extended key comes
    // as 0 and then its scan code): waiting for one, or nothing when none is
    // waiting.
    virtual int read_key() { return 27; }
    virtual std::optional<int> poll_key() { return std::nullopt; }
    // A key as read_key gives it, waiting at most wait_ms; nothing when
    // none came in that time. A console that never waits answers at once.
    virtual std::optional<int> read_key_within(int wait_ms) {
        (void)wait_ms;
        return read_key();
    }
    // True when a person can see the screen and press keys.
    virtual bool interactive() const { return false; }
};

Console& ActiveConsole();
// Installs a console; returns the one it replaces.
std::unique_ptr<Console> InstallConsole(std::unique_ptr<Console> console);

}  // namespace mrv
