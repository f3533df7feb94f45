/*
 * Both functions go through Installable<Console>: one returns the console installed now, and the
 * other swaps in a new one and hands back the one it replaced.
 */
#include "platform/console.h"

#include <utility>

#include "base/installable.h"

namespace mrv {

Console& ActiveConsole() { return Installable<Console>::Get(); }

std::unique_ptr<Console> InstallConsole(std::unique_ptr<Console> console) {
    return Installable<Console>::Install(std::move(console));
}

}  // namespace mrv
