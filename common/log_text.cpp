/*
 * Formats dates and times as fixed-width text for log and debug lines.
 */
#include "common/log_text.h"

#include <cstdio>

namespace mrv {

namespace {
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
}

std::string DateText(const DosDateTime& when) {
    // A month outside 1 to 12 prints as "Jan", and the modulo 100 keeps positive fields at two
    // digits, so the text fits the buffer.
    const int month = (when.month >= 1 && when.month <= 12) ? when.month : 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d %s %02d", when.day % 100, kMonths[month - 1], when.year % 100);
    return buf;
}

std::string TimeText(const DosDateTime& when) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", when.hour % 100, when.minute % 100, when.second % 100);
    return buf;
}

}  // namespace mrv
