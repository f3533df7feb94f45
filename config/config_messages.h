#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace mrv {

// Where the configuration loaders report: a message box, a line on the
// start-up screen, a bell, a log line. The programs install the screen and
// log versions once those exist; the default writes screen lines and message
// boxes to the terminal as UTF-8 text and keeps no log.
class ConfigMessages {
public:
    virtual ~ConfigMessages() = default;
    virtual void alert(std::string_view cp437_text);
    virtual void print(std::string_view cp437_text, std::uint8_t attribute = 7);
    virtual void bell() {}
    virtual void log(std::string_view cp437_text) { (void)cp437_text; }
};

ConfigMessages& Messages();
// Installs a sink; returns the one it replaces.
std::unique_ptr<ConfigMessages> InstallMessages(std::unique_ptr<ConfigMessages> messages);

}  // namespace mrv
