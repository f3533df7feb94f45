#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace mrv {

// What the checker shows on its local screen. Without a terminal (under an
// upload processor) only the running text is shown, on standard output as
// UTF-8; the full-screen pictures exist only where there is a screen.
class CheckerScreen {
public:
    virtual ~CheckerScreen() = default;
    // Running text of the start screen: a line, or text without line end.
    virtual void write_line(std::string_view cp437, std::uint8_t attribute = 7);
    virtual void write_text(std::string_view cp437, std::uint8_t attribute = 7);
    // One line per checked archive for the upload processor's log, on
    // standard output; where a screen shows the run, nothing.
    virtual void result_line(std::string_view utf8);
    virtual void show_start_screen() {}
    virtual void show_action_screen() {}
    virtual void show_end_screen() {}
    virtual void save_screen() {}
    // The message line and the action boxes of the action screen.
    virtual void SetMessie(std::string_view cp437) { (void)cp437; }
    virtual void SetAction(int action) { (void)action; }
    virtual void ResetActions() {}
    virtual void ShowArcName(std::string_view cp437) { (void)cp437; }
    virtual void ShowDiskLabel(std::string_view name, std::string_view extension) { (void)name; (void)extension; }
    virtual void ShowStatusLine(std::string_view cp437) { (void)cp437; }
};

CheckerScreen& Screen();
// Logs once, between two log lines, that standard output was closed by its
// reader (the run goes on without showing its running text).
void LogClosedOutput();
std::unique_ptr<CheckerScreen> InstallScreen(std::unique_ptr<CheckerScreen> screen);

}  // namespace mrv
