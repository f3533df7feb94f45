/*
 * Routes everything the checker shows through the one installed CheckerScreen. The public calls
 * (SetMessie, SetAction, ShowDiskLabel and the rest) draw the local picture through the virtual
 * draw_ hooks, then send the same change to the caller through the Remote functions. Running text
 * and result lines go to standard output as UTF-8 through WriteOut. WriteOut stops writing for
 * good once a flush fails or the output is kept for the caller. Every write first calls
 * LogClosedOutput, so a closed output or a lost caller line is logged only when no log line is
 * half written.
 */
#include "checker/screens/checker_screen.h"

#include <cstdio>
#include <string>
#include <utility>

#include "checker/screens/caller_link.h"
#include "base/cp437.h"
#include "base/installable.h"
#include "common/log/log_file.h"
#include "platform/message_catalog.h"

namespace mrv {

namespace {

// Standard output closed by its reader (`morvante ... | head -1`): the run
// goes on without showing its messages (SIGPIPE is ignored), and says so once
// in the log, between two log lines.
enum class Output { Open, ClosedUnlogged, Closed };
// Moves only forward: Open becomes ClosedUnlogged when a write fails, and Closed once the log has
// said so.
Output g_output = Output::Open;
bool g_output_for_caller = false;

void WriteOut(std::string_view bytes) {
    // Runs before the state test, so a closure found by an earlier write is logged at a later
    // write, once the interrupted log line has ended.
    LogClosedOutput();
    if (g_output != Output::Open || g_output_for_caller) return;
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // The flush makes a closed reader show up now rather than at some later buffered write.
    // clearerr resets the stream's flag, since g_output now keeps the closure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::clearerr(stdout);
        g_output = Output::ClosedUnlogged;
    }
}

}  // namespace

void KeepStandardOutputForCaller() { g_output_for_caller = true; }

void LogClosedOutput() {
    LogCallerLoss();
    // Waits while the log is closed or a log line is open, so the notice never splits a line; a
    // later call logs it instead.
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

void CheckerScreen::show_action_screen() {
    // DetectCaller comes first, so the caller's state is set before AKTIONSCREEN2COM sends the
    // screen down the line.
    DetectCaller();
    draw_action_screen();
    AKTIONSCREEN2COM();
}

void CheckerScreen::show_end_screen(const ShownArchive& last) {
    // A second call does nothing, so the caller never gets the summary twice.
    if (end_shown_) return;
    end_shown_ = true;
    RemoteSummary(last);
    LogCallerLoss();
    draw_end_screen();
}

void CheckerScreen::SetMessie(std::string_view cp437) {
    LogCallerLoss();
    // A message marked for the catalogue shows in the chosen language.
    const std::string text(cp437);
    // Tr takes a NUL-terminated copy, because the view need not end in one. The one translated
    // text goes both to the local field and to the caller.
    const std::string_view shown = Tr(text.c_str());
    draw_messie(shown);
    RemoteMessie(shown);
}

void CheckerScreen::SetAction(int action) {
    // Numbers outside 1..12 are dropped before anything is drawn or sent.
    if (action < action::kFirst || action > action::kLast) return;
    LogCallerLoss();
    draw_action(action);
    RemoteSetAction(action);
}

void CheckerScreen::ResetActions() {
    draw_reset_actions();
    RemoteResetActions();
    // Resetting the boxes also blanks the status line.
    ShowStatusLine("");
}

void CheckerScreen::ShowArcName(std::string_view cp437) { draw_arc_name(cp437); }

void CheckerScreen::ShowDiskLabel(std::string_view name, std::string_view extension, const ShownArchive& previous) {
    // The dot is stripped once here, so the local picture and the caller both get "EXE".
    if (!extension.empty()) extension.remove_prefix(1);  // ".EXE" shows as "EXE"
    draw_disk_label(name, extension);
    RemoteDiskLabel(name, extension, previous);
}

void CheckerScreen::ShowStatusLine(std::string_view cp437) { draw_status_line(cp437); }

CheckerScreen& Screen() { return Installable<CheckerScreen>::Get(); }

std::unique_ptr<CheckerScreen> InstallScreen(std::unique_ptr<CheckerScreen> screen) {
    return Installable<CheckerScreen>::Install(std::move(screen));
}

}  // namespace mrv
