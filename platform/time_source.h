#pragma once

#include <chrono>
#include <ctime>
#include <memory>

namespace mrv {

// The clocks and the pause that dates and waits go through: the date unit
// of the lists, the age of a semaphore, the polls of node waiting and the
// limits of the share-lock waits. By default the host's clocks and sleep; a
// test installs a clock of its own to let time pass without waiting.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    // The wall-clock time, for dates.
    virtual std::time_t wall_now();
    // A clock that never jumps, for the length of a wait.
    virtual std::chrono::steady_clock::time_point steady_now();
    virtual void sleep_for(std::chrono::milliseconds span);
};

TimeSource& ActiveTimeSource();
// Installs a time source (the host's when null); returns the one it replaces.
std::unique_ptr<TimeSource> InstallTimeSource(std::unique_ptr<TimeSource> source);

// Waits through the active time source, for the polls of node waiting.
void SleepMilliseconds(int ms);

}  // namespace mrv
