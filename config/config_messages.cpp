/*
 * Writes CP437 text to the terminal as UTF-8, with message boxes going to stderr and screen lines
 * to stdout. Also hands out whichever sink is installed, and swaps in a new one.
 */
#include "config/config_messages.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/cp437.h"
#include "base/installable.h"

namespace mrv {

void ConfigMessages::alert(std::string_view cp437_text) {
    std::fprintf(stderr, "%s\n", Cp437ToUtf8(cp437_text).c_str());
}

// A terminal line has no colours, so the attribute is dropped.
void ConfigMessages::print(std::string_view cp437_text, std::uint8_t attribute) {
    (void)attribute;
    std::printf("%s\n", Cp437ToUtf8(cp437_text).c_str());
}

ConfigMessages& Messages() { return Installable<ConfigMessages>::Get(); }

std::unique_ptr<ConfigMessages> InstallMessages(std::unique_ptr<ConfigMessages> messages) {
    return Installable<ConfigMessages>::Install(std::move(messages));
}

}  // namespace mrv
