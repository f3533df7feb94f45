#pragma once

// Header-only.

#include <string>

#include "checker/state/run_state.h"
#include "common/log/log_file.h"

namespace mrv::test {

// Outside the template: GCC 12 fails on the brace-initialised context
// inside one.
inline void FreshCheckerState(bool log_open) {
    Checker() = CheckerContext{};
    Log() = log_open ? LogState{"C:\\MRV\\TEST.LOG", true} : LogState{};
}

// Drives (TempDrives or one built on it) with the checker's state fresh for
// every test and reset afterwards, and the log open on C:\MRV\TEST.LOG.
template <typename Drives>
class WithChecker : public Drives {
protected:
    void SetUp() override {
        Drives::SetUp();
        this->make_host_dir("c/mrv");
        FreshCheckerState(true);
    }
    void TearDown() override {
        FreshCheckerState(false);
        Drives::TearDown();
    }
    std::string log() { return this->read_host("c/mrv/TEST.LOG"); }
};

}  // namespace mrv::test
