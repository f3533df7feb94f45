/*
 * The default TimeSource forwards to the host's wall clock, steady clock and thread sleep.
 * ActiveTimeSource and InstallTimeSource share one process-wide slot through Installable, and
 * SleepMilliseconds always waits through whichever source is in that slot at the time of the call.
 */
#include "platform/time_source.h"

#include <thread>
#include <utility>

#include "base/installable.h"

namespace mrv {

std::time_t TimeSource::wall_now() { return std::time(nullptr); }

std::chrono::steady_clock::time_point TimeSource::steady_now() { return std::chrono::steady_clock::now(); }

void TimeSource::sleep_for(std::chrono::milliseconds span) { std::this_thread::sleep_for(span); }

TimeSource& ActiveTimeSource() { return Installable<TimeSource>::Get(); }

std::unique_ptr<TimeSource> InstallTimeSource(std::unique_ptr<TimeSource> source) {
    return Installable<TimeSource>::Install(std::move(source));
}

void SleepMilliseconds(int ms) { ActiveTimeSource().sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace mrv
