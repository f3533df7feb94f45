#include "platform/console.h"

#include <utility>

namespace mrv {

namespace {
std::unique_ptr<Console>& Installed() {
    static std::unique_ptr<Console> console = std::make_unique<Console>();
    return console;
}
}  // namespace

Console& ActiveConsole() { return *Installed(); }

std::unique_ptr<Console> InstallConsole(std::unique_ptr<Console> console) {
    if (!console) console = std::make_unique<Console>();
    return std::exchange(Installed(), std::move(console));
}

}  // namespace mrv
