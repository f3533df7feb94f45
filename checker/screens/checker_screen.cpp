#include "checker/screens/checker_screen.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/cp437.h"
#include "base/installable.h"
#include "common/log/log_file.h"

namespace mrv {

namespace {

// Standard output closed by its reader (`morvante ... | head -1`): the run
// goes on without showing its messages (SIGPIPE is ignored), and says so once
// in the log, between two log lines.
enum class Output { Open, ClosedUnlogged, Closed };
Output g_output = Output::Open;

void WriteOut(std::string_view bytes) {
    LogClosedOutput();
    if (g_output != Output::Open) return;
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::clearerr(stdout);
        g_output = Output::ClosedUnlogged;
    }
}

}  // namespace

void LogClosedOutput() {
    if (g_output == Output::ClosedUnlogged && Log().LogOpen && !Log().LineOpen) {
        g_output = Output::Closed;
        LogLine("! The output was closed by its reader: messages are no longer shown");
    }
}

void CheckerScreen::write_line(std::string_view cp437, std::uint8_t attribute) {
    write_text(cp437, attribute);
    WriteOut("\n");
}

void CheckerScreen::write_text(std::string_view cp437, std::uint8_t attribute) {
    (void)attribute;
    WriteOut(Cp437ToUtf8(cp437));
}

void CheckerScreen::result_line(std::string_view utf8) {
    WriteOut(std::string(utf8) + "\n");
}

CheckerScreen& Screen() { return Installable<CheckerScreen>::Get(); }

std::unique_ptr<CheckerScreen> InstallScreen(std::unique_ptr<CheckerScreen> screen) {
    return Installable<CheckerScreen>::Install(std::move(screen));
}

}  // namespace mrv
