#pragma once

#include <cstdint>

namespace mrv {

// Broken-down date and time as DOS keeps it for files.
struct DosDateTime {
    int year = 1980;   // 1980..2107
    int month = 1;     // 1..12
    int day = 1;       // 1..31
    int hour = 0;      // 0..23
    int minute = 0;    // 0..59
    int second = 0;    // 0..58, always even once packed

    friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

// Packed form: date in the high word (bits 9-15 year-1980, 5-8 month,
// 0-4 day), time in the low word (bits 11-15 hour, 5-10 minute, 0-4 second/2).
// Years outside 1980..2107 are clamped to the range, as DOS file systems do;
// odd seconds round down to even.
std::uint32_t PackDosDateTime(const DosDateTime& dt);
DosDateTime UnpackDosDateTime(std::uint32_t packed);

constexpr std::uint16_t DosDateWord(std::uint32_t packed) { return static_cast<std::uint16_t>(packed >> 16); }
constexpr std::uint16_t DosTimeWord(std::uint32_t packed) { return static_cast<std::uint16_t>(packed & 0xFFFFu); }

}  // namespace mrv
