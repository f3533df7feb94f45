#pragma once

#include <cstdint>

namespace mrv {

// The cursor and the alarm lamps the programs use on the PC.

void SetCursorShape(int first_line, int last_line);
void HideCursor();  // SetCursorShape(0x20, 0x20)
void ShowCursor();  // SetCursorShape(12, 14)

// Keyboard lamp bits of the BIOS keyboard flag byte.
constexpr std::uint8_t kScrollLockLamp = 0x10;
constexpr std::uint8_t kNumLockLamp = 0x20;
constexpr std::uint8_t kCapsLockLamp = 0x40;

// A Linux host gives a program no keyboard LEDs or floppy controller to
// drive, so both lamps stay dark: the alarm is still heard as the bell.
void KeyboardLamp(std::uint8_t mask, bool on);
void FloppyLamp(char drive, bool on);

}  // namespace mrv
