#pragma once

#include <cstdint>
#include <ctime>

namespace mrv {

// DOS dates are local time. These convert between host time stamps and the
// packed DOS date and time (seconds rounded down to even).
std::uint32_t PackedFromHostTime(std::time_t t);
std::time_t HostTimeFromPacked(std::uint32_t packed);

// The current date and time, packed.
std::uint32_t NowPacked();

// The current local date and time to the second (not rounded).
struct DosDateTime;
DosDateTime LocalNow();

}  // namespace mrv
