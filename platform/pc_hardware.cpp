/*
 * Forwards cursor shapes to the active console. The keyboard and floppy lamps ignore their
 * arguments, so an alarm lights nothing.
 */
#include "platform/pc_hardware.h"

#include "platform/console.h"

namespace mrv {

void SetCursorShape(int first_line, int last_line) { ActiveConsole().set_cursor_shape(first_line, last_line); }
void HideCursor() { SetCursorShape(0x20, 0x20); }
void ShowCursor() { SetCursorShape(12, 14); }

void KeyboardLamp(std::uint8_t mask, bool on) {
    (void)mask;
    (void)on;
}

void FloppyLamp(char drive, bool on) {
    (void)drive;
    (void)on;
}

}  // namespace mrv
