#pragma once

#include <string>

#include "base/dos_datetime.h"

namespace mrv {

// "05 Okt 94": day with leading zero, the month's abbreviation (October in
// its German form), the last two digits of the year.
std::string DateText(const DosDateTime& when);
// "09:05:03", 24-hour clock.
std::string TimeText(const DosDateTime& when);

}  // namespace mrv
