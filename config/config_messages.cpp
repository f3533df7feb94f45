#include "config/config_messages.h"

#include <cstdio>
#include <string>
#include <utility>

#include "common/cp437.h"

namespace mrv {

void ConfigMessages::alert(std::string_view cp437_text) {
    std::fprintf(stderr, "%s\n", Cp437ToUtf8(cp437_text).c_str());
}

void ConfigMessages::print(std::string_view cp437_text, std::uint8_t attribute) {
    (void)attribute;
    std::printf("%s\n", Cp437ToUtf8(cp437_text).c_str());
}

namespace {
std::unique_ptr<ConfigMessages>& Installed() {
    static std::unique_ptr<ConfigMessages> messages = std::make_unique<ConfigMessages>();
    return messages;
}
}  // namespace

ConfigMessages& Messages() { return *Installed(); }

std::unique_ptr<ConfigMessages> InstallMessages(std::unique_ptr<ConfigMessages> messages) {
    if (!messages) messages = std::make_unique<ConfigMessages>();
    return std::exchange(Installed(), std::move(messages));
}

}  // namespace mrv
