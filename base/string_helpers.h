#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mrv {

// Texts are CP437 byte strings throughout.

// In place: "a" to "z" become "A" to "Z"; every other byte (umlauts included)
// stays as it is.
void UpCaseAscii(std::string& text);
std::string UpperCase(std::string_view text);

// True for a valid decimal integer of the 32-bit range: an optional sign and
// at least one digit, nothing else.
bool IsNumber(std::string_view text);

// Lower-case hexadecimal with leading zeros: Hex4(10) == "000a".
std::string Hex4(std::uint16_t word);
std::string Hex2(std::uint8_t byte);

// Up to 255 bytes of a zero-terminated block, cut before the first zero byte.
std::string AsciizToShort(std::span<const std::uint8_t> bytes);

// Bit n - 1 of a flag byte for n = 1..8; other n do nothing or give 0.
void SetBit(std::uint8_t& flags, int n);
int GetBit(std::uint8_t flags, int n);

}  // namespace mrv
