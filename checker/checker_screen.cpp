/*
 * Writes code page 437 text to standard output as UTF-8 and keeps one process-wide screen, made on
 * first use, that Screen() returns.
 */
#include "checker/checker_screen.h"

#include <cstdio>
#include <string>
#include <utility>

#include "common/cp437.h"

namespace mrv {

void CheckerScreen::write_line(std::string_view cp437, std::uint8_t attribute) {
    write_text(cp437, attribute);
    std::fputc('\n', stdout);
}

void CheckerScreen::write_text(std::string_view cp437, std::uint8_t attribute) {
    (void)attribute;
    const std::string utf8 = Cp437ToUtf8(cp437);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    // Flushed so that text without a newline shows at once.
    std::fflush(stdout);
}

namespace {
std::unique_ptr<CheckerScreen>& Installed() {
    static std::unique_ptr<CheckerScreen> screen = std::make_unique<CheckerScreen>();
    return screen;
}
}  // namespace

CheckerScreen& Screen() { return *Installed(); }

std::unique_ptr<CheckerScreen> InstallScreen(std::unique_ptr<CheckerScreen> screen) {
    // A null argument puts back a default screen, so Screen() always has one; the previous screen
    // is handed back to the caller.
    if (!screen) screen = std::make_unique<CheckerScreen>();
    return std::exchange(Installed(), std::move(screen));
}

}  // namespace mrv
