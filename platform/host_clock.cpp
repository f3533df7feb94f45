/*
 * Converts between host time stamps and packed DOS date and time as local time, using localtime_r
 * one way and mktime the other. The current time is taken from the active time source.
 */
#include "platform/host_clock.h"

#include "base/dos_datetime.h"
#include "platform/time_source.h"

namespace mrv {

std::uint32_t PackedFromHostTime(std::time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    return PackDosDateTime(DosDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

// mktime normalises out-of-range fields from the unpacked value and returns -1 when the time
// cannot be represented.
std::time_t HostTimeFromPacked(std::uint32_t packed) {
    const DosDateTime dt = UnpackDosDateTime(packed);
    struct tm tm {};
    tm.tm_year = dt.year - 1900;
    tm.tm_mon = dt.month - 1;
    tm.tm_mday = dt.day;
    tm.tm_hour = dt.hour;
    tm.tm_min = dt.minute;
    tm.tm_sec = dt.second;
    tm.tm_isdst = -1;  // let the C library decide for that date
    return mktime(&tm);
}

std::uint32_t NowPacked() { return PackedFromHostTime(ActiveTimeSource().wall_now()); }

DosDateTime LocalNow() {
    const std::time_t t = ActiveTimeSource().wall_now();
    struct tm tm {};
    localtime_r(&t, &tm);
    return DosDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace mrv
