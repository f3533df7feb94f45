#include "checker/screens/checker_screen.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/cp437.h"
#include "base/installable.h"

namespace mrv {

void CheckerScreen::write_line(std::string_view cp437, std::uint8_t attribute) {
    write_text(cp437, attribute);
    std::fputc('\n', stdout);
}

void CheckerScreen::write_text(std::string_view cp437, std::uint8_t attribute) {
    (void)attribute;
    const std::string utf8 = Cp437ToUtf8(cp437);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

void CheckerScreen::result_line(std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

CheckerScreen& Screen() { return Installable<CheckerScreen>::Get(); }

std::unique_ptr<CheckerScreen> InstallScreen(std::unique_ptr<CheckerScreen> screen) {
    return Installable<CheckerScreen>::Install(std::move(screen));
}

}  // namespace mrv
