/*
 * Packs and unpacks the DOS file timestamp: a 16-bit date word and a 16-bit time word joined in
 * one 32-bit value, with the date high. Packing clamps the year first; unpacking checks no ranges.
 */
#include "base/dos_datetime.h"

#include <algorithm>

namespace mrv {

namespace {
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;
constexpr std::uint32_t kYearMask = 0x7F, kMonthMask = 0x0F, kDayMask = 0x1F;
constexpr std::uint32_t kHourMask = 0x1F, kMinuteMask = 0x3F, kSecondMask = 0x1F;
}  // namespace

std::uint32_t PackDosDateTime(const DosDateTime& dt) {
    DosDateTime c = dt;
    // A year before 1980 becomes the earliest stamp, and one after 2107 the latest. Month, day,
    // hour and minute are only masked, so out-of-range values lose their high bits.
    if (c.year < kFirstYear) c = DosDateTime{};  // 1980-01-01 00:00:00
    if (c.year > kLastYear) c = DosDateTime{kLastYear, 12, 31, 23, 59, 58};
    const std::uint32_t date = ((static_cast<std::uint32_t>(c.year - kFirstYear) & kYearMask) << 9) |
                               ((static_cast<std::uint32_t>(c.month) & kMonthMask) << 5) |
                               (static_cast<std::uint32_t>(c.day) & kDayMask);
    const std::uint32_t time = ((static_cast<std::uint32_t>(c.hour) & kHourMask) << 11) |
                               ((static_cast<std::uint32_t>(c.minute) & kMinuteMask) << 5) |
                               ((static_cast<std::uint32_t>(std::clamp(c.second, 0, 59)) / 2) & kSecondMask);
    return (date << 16) | time;
}

DosDateTime UnpackDosDateTime(std::uint32_t packed) {
    const std::uint32_t date = packed >> 16;
    const std::uint32_t time = packed & 0xFFFFu;
    DosDateTime dt;
    // The year is bits 9-15 of the date word plus 1980: a field of 10 gives 1990.
    dt.year = kFirstYear + static_cast<int>((date >> 9) & kYearMask);
    // A packed value of 0 unpacks with month 0 and day 0; nothing here rejects them.
    dt.month = static_cast<int>((date >> 5) & kMonthMask);
    dt.day = static_cast<int>(date & kDayMask);
    dt.hour = static_cast<int>((time >> 11) & kHourMask);
    dt.minute = static_cast<int>((time >> 5) & kMinuteMask);
    dt.second = static_cast<int>((time & kSecondMask) * 2);
    return dt;
}

}  // namespace mrv
