#pragma once

// Header-only.

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/time_source.h"

namespace mrv::test {

// A clock that moves only when the code under test pauses: each pause
// advances it by the pause at once, and runs what the test arranged for
// the moments passed (another node going away, a signal). It starts at the
// host's present, so that files written by the test are "now".
class ManualClock : public TimeSource {
public:
    ManualClock() : wall_start_(std::time(nullptr)), steady_start_(std::chrono::steady_clock::now()) {}

    std::time_t wall_now() override {
        return wall_start_ +
               static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed_).count());
    }
    std::chrono::steady_clock::time_point steady_now() override { return steady_start_ + elapsed_; }
    void sleep_for(std::chrono::milliseconds span) override {
        ++pauses_;
        advance(span);
    }

    // Moves the clock on without a pause of the code under test.
    void advance(std::chrono::milliseconds span) {
        elapsed_ += span;
        // Events run in the order of their moments; one may arrange another.
        for (;;) {
            auto due = events_.end();
            for (auto it = events_.begin(); it != events_.end(); ++it) {
                if (it->first <= elapsed_ && (due == events_.end() || it->first < due->first)) due = it;
            }
            if (due == events_.end()) break;
            auto what = std::move(due->second);
            events_.erase(due);
            what();
        }
    }
    // Runs what once the clock has moved on by at least when.
    void at(std::chrono::milliseconds when, std::function<void()> what) { events_.emplace_back(when, std::move(what)); }

    std::chrono::milliseconds elapsed() const { return elapsed_; }
    int pauses() const { return pauses_; }

private:
    std::time_t wall_start_;
    std::chrono::steady_clock::time_point steady_start_;
    std::chrono::milliseconds elapsed_{0};
    int pauses_ = 0;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> events_;
};

// A manual clock installed for the life of the object, the previous source
// put back afterwards.
class ManualClockScope {
public:
    ManualClockScope() {
        auto clock = std::make_unique<ManualClock>();
        clock_ = clock.get();
        previous_ = InstallTimeSource(std::move(clock));
    }
    ~ManualClockScope() { InstallTimeSource(std::move(previous_)); }
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    ManualClock& clock() { return *clock_; }

private:
    ManualClock* clock_ = nullptr;
    std::unique_ptr<TimeSource> previous_;
};

}  // namespace mrv::test
