#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checker/screens/screen_setup.h"

namespace mrv {

// The twelve action boxes of the action screen, the numbers SetAction takes.
namespace action {
constexpr int kSfxConversion = 1;  // " SFX-Konvertierung "
constexpr int kDescription = 2;    // " Lese/Schreibe DIZ "
constexpr int kPicture = 3;        // " GIF/PCX/MOD-Datei "
constexpr int kUnpack = 4;         // " Entpacke Archiv "
constexpr int kUnwanted = 5;       // " Lösche Unerwünscht "
constexpr int kFileBase = 6;       // " Erneuere FileBase "
constexpr int kVirusSearch = 7;    // " Viren Suche "
constexpr int kInsert = 8;         // " Werbung einlegen "
constexpr int kCleanTempDir = 9;   // " Lösche temp. Verz. "
constexpr int kConvert = 10;       // " Konvertiere "
constexpr int kLogo = 11;          // " Logo stempeln "
constexpr int kSearchWait = 12;    // " Suche/Warte "
constexpr int kFirst = kSfxConversion;
constexpr int kLast = kSearchWait;
}  // namespace action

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
    virtual void save_screen() {}
    // After the end screen: where a screen showed the run, the terminal is
    // given back and what the run did (the result lines, then the summary
    // lines, CP437) is written to standard output, so that a run by hand
    // does not end in silence. Without a screen the result lines are there
    // already.
    virtual void leave_with_summary(const std::vector<std::string>& summary_cp437) { (void)summary_cp437; }

    // The action screen and what changes on it. Each also goes to the
    // caller when one is on line, with or without a local screen.
    void show_action_screen();  // AKTIONSCREEN: finds the caller first
    // ENDSCREEN: once; the caller's summary first, counting the archive
    // shown last.
    void show_end_screen(const ShownArchive& last);
    void SetMessie(std::string_view cp437);
    void SetAction(int action);
    void ResetActions();
    void ShowArcName(std::string_view cp437);
    // The archive now checked on the disk picture; the one shown before it
    // (its verdict given by `previous`) goes into the caller's counts.
    void ShowDiskLabel(std::string_view name, std::string_view extension, const ShownArchive& previous);
    void ShowStatusLine(std::string_view cp437);

protected:
    // The local pictures; nothing where there is no screen.
    virtual void draw_action_screen() {}
    virtual void draw_end_screen() {}
    virtual void draw_messie(std::string_view cp437) { (void)cp437; }
    virtual void draw_action(int action) { (void)action; }
    virtual void draw_reset_actions() {}
    virtual void draw_arc_name(std::string_view cp437) { (void)cp437; }
    virtual void draw_disk_label(std::string_view name, std::string_view extension) { (void)name; (void)extension; }
    virtual void draw_status_line(std::string_view cp437) { (void)cp437; }

private:
    bool end_shown_ = false;
};

CheckerScreen& Screen();
// Logs once, between two log lines, that standard output was closed by its
// reader (the run goes on without showing its running text), and that the
// caller's line went away.
void LogClosedOutput();
// Standard output belongs to the caller (the line "stdio"): the running
// text and the result lines are not written there.
void KeepStandardOutputForCaller();
std::unique_ptr<CheckerScreen> InstallScreen(std::unique_ptr<CheckerScreen> screen);

}  // namespace mrv
