/*
 * Keeps one ScreenSetup, created on first use, which TellScreens replaces whole and ScreensSetup
 * reads.
 */
#include "checker/screens/screen_setup.h"

#include <utility>

namespace mrv {

namespace {

ScreenSetup& Setup() {
    static ScreenSetup setup;
    return setup;
}

}  // namespace

void TellScreens(ScreenSetup setup) { Setup() = std::move(setup); }

const ScreenSetup& ScreensSetup() { return Setup(); }

}  // namespace mrv
