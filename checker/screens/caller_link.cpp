/*
 * Mirrors the checker's screen to a caller on a line, keeping everything in one process-wide
 * CallerLinkState. DetectCaller opens the line for the configured port, checks carrier and decides
 * whether the caller gets ANSI, but leaves output off; AKTIONSCREEN2COM then switches output on
 * and draws either a full ANSI action screen or a plain-text banner. RemoteSetAction,
 * RemoteMessie, RemoteDiskLabel and RemoteSummary then update that view: ANSI callers get
 * positioned boxes, plain callers one line rewritten with backspaces. Every write passes
 * RemoteWrite, which does nothing unless output is on and a line is open; HangUp stops output and
 * leaves its log line to LogCallerLoss.
 */
#include "checker/screens/caller_link.h"

#include <algorithm>
#include <string>

#include "checker/screens/checker_screen.h"
#include "checker/screens/local_screens.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
#include "platform/message_catalog.h"

namespace mrv {

namespace {

constexpr char kDesk = '\xB2';  // ▓
// The caller's screen size; RemoteGotoXY ignores positions outside it.
constexpr int kRemoteCols = 80;
constexpr int kRemoteRows = 24;
// The message field at column 24 of row 9 is cut or padded to this width.
constexpr int kMessieWidth = 55;
// Top-left, top-right, bottom-left, bottom-right, vertical, horizontal (and
// the two title ends): the frame of the local windows.
constexpr const char* kRemoteFrameChars = "\xD5\xB8\xD4\xBE\xB3\xCD\xB5\xC6";
// PC colour 0..7 to its ANSI colour number.
constexpr std::uint8_t kAnsiColour[8] = {30, 34, 32, 36, 31, 35, 33, 37};
// The caller's status row.
constexpr const char* kRemoteStatus = TrNoop("Ihr Upload wird gepr\x81" "ft - bitte warten ...");

std::uint8_t Role(ColourTable::Role role) { return ScreensSetup().colours[role]; }

char Frame(int i) { return kRemoteFrameChars[i]; }

// Text at a position of the caller's screen in an attribute.
void Put(int x, int y, std::string_view text, std::uint8_t attr) {
    // TextAttr is set first so RemoteColour sends an escape sequence only when it differs from the
    // last one sent.
    RemoteGotoXY(x, y);
    Caller().TextAttr = attr;
    RemoteColour();
    RemoteWrite(text);
}

void Say(const std::string& text) {
    Screen().write_line(text);
    // Shown locally and logged with a leading marker byte.
    LogLine("\xFE " + text);
}

std::string Centred8(std::string_view text) {
    const std::string_view cut = text.substr(0, 8);
    // Centres in 8 columns: "ZIP" gets (8 - 3) / 2 = 2 spaces before and 3 after, so an odd
    // remainder goes right.
    std::string out(static_cast<std::size_t>((8 - static_cast<int>(cut.size())) / 2), ' ');
    out += cut;
    out.resize(8, ' ');
    return out;
}

void DrawRemoteBox(int action, std::uint8_t attr) {
    static constexpr int kColumns[3] = {56, 14, 35};
    // Action 1 lands at column 16, action 2 at 37, action 3 at 58, all on row 5; actions 4 to 6
    // repeat the columns on row 6.
    Put(kColumns[action % 3] + 2, 4 + ((action - 1) / 3 + 1), ActionName(action), attr);
}

// The three-line box of the plain-text caller around a text centred in 77
// columns with full blocks.
void PlainBox(std::string_view text) {
    // 79 characters wide: a corner, 77 horizontals and a corner.
    RemoteWriteLn(std::string(1, Frame(0)) + std::string(77, Frame(5)) + Frame(1));
    RemoteWrite(std::string(1, Frame(4)));
    RemoteCentred(text, 77, '\xDB');
    RemoteWriteLn(std::string(1, Frame(4)));
    RemoteWriteLn(std::string(1, Frame(2)) + std::string(77, Frame(5)) + Frame(3));
}

// The archive last shown to a plain-text caller goes into the counts.
void CountShownArchive(const ShownArchive& shown) {
    CallerLinkState& c = Caller();
    // An infected archive counts only as a virus even if it is also bad; a clean one changes
    // neither count.
    if (shown.infected) {
        ++c.VirCount;
    } else if (shown.bad) {
        ++c.BadCount;
    }
}

void RemoteActionWindow() {
    // Frames rows 3 to 10 between columns 2 and 79; the right edge and the row below use attribute
    // 8 rather than the desktop colour.
    const std::uint8_t desk = Role(ColourTable::ScreenDesktop), frame = Role(ColourTable::WindowFrame);
    Put(1, 3, std::string(1, kDesk), desk);
    Put(2, 3, std::string(1, Frame(0)) + std::string(76, Frame(5)) + Frame(1), frame);
    Put(80, 3, std::string(1, kDesk), desk);
    for (int y = 4; y <= 9; ++y) {
        Put(1, y, std::string(1, kDesk), desk);
        Put(2, y, std::string(1, Frame(4)), frame);
        Put(3, y, std::string(76, ' '), Role(ColourTable::ActionInactive));
        Put(79, y, std::string(1, Frame(4)), frame);
        Put(80, y, std::string(1, kDesk), 8);
    }
    Put(1, 10, std::string(1, kDesk), desk);
    Put(2, 10, std::string(1, Frame(2)) + std::string(76, Frame(5)) + Frame(3), frame);
    Put(80, 10, std::string(1, kDesk), 8);

    // Inside, as the local action window, two columns and three rows on.
    std::string mode = ActionModeWord();
    const std::uint8_t base = Role(ColourTable::ActionBaseMode);
    Put(3, 4, "  ", Role(ColourTable::ActionInactive));
    // Cut or padded so that, from column 5, it ends at column 77.
    mode.resize(73, ' ');
    Put(5, 4, mode, base);
    const std::uint8_t disk = Role(ColourTable::ActionDisk), shadow = Role(ColourTable::ActionDiskShadow);
    Put(3, 5, " " + std::string(10, '\xDC') + "  ", disk);
    for (int y = 6; y <= 8; ++y) {
        Put(3, y, " " + std::string(10, '\xDB') + "  ", disk);
        Put(14, y, " ", shadow);
    }
    // Keeps the shadow's background and takes the base mode's background nibble as foreground:
    // shadow 0x70 and base 0x1F give 0x71.
    Put(3, 9, "\xDB\xDB" + std::string(10, '\xDC'), static_cast<std::uint8_t>((shadow & 0xF0) | (base >> 4)));
    Put(15, 9, " Messie:", base);
    // Blanks the whole 55-column message field.
    RemoteMessie("   ");
    const std::uint8_t inactive = Role(ColourTable::ActionInactive);
    // Writes each row's three action names together from column 16, the places DrawRemoteBox later
    // repaints one at a time.
    for (int first = action::kFirst; first <= action::kLast; first += 3) {
        Put(16, 4 + ((first - 1) / 3 + 1),
            std::string(ActionName(first)) + ActionName(first + 1) + ActionName(first + 2), inactive);
    }
    // Reached only for ANSI callers, where the previous archive is not used.
    RemoteDiskLabel("MORVANTE", "EXE", ShownArchive{});
}

}  // namespace

CallerLinkState& Caller() {
    // One state for the whole process, built at the first call.
    static CallerLinkState state;
    return state;
}

// Assigning a fresh state also drops any line it held.
void ResetCallerLink() { Caller() = CallerLinkState{}; }

bool CallerOnLine() {
    const CallerLinkState& c = Caller();
    return c.RemoteOn && c.FossilOn && c.line && c.line->up();
}

void LogCallerLoss() {
    CallerLinkState& c = Caller();
    // A hang-up message waits until the log is open and no archive line is in progress, so it
    // never lands inside one.
    if (!c.pending_log.empty() && Log().LogOpen && !Log().LineOpen) {
        LogLine(c.pending_log);
        c.pending_log.clear();
    }
    if (!c.line || c.loss_logged || !c.RemoteOn || !c.FossilOn) return;
    // carrier() is called for its effect on the line, since up() is tested again right after; the
    // loss is logged at most once.
    if (c.line->up()) (void)c.line->carrier();
    if (c.line->up() || !Log().LogOpen || Log().LineOpen) return;
    c.loss_logged = true;
    LogLine("! Caller lost (" + c.line->gone_reason() + "): the check goes on without the caller");
}

bool IsAnsiAnswer(std::uint8_t first) {
    // A first reply byte of ESC, '[', 'H' or a digit is taken as a terminal answering the cursor
    // query.
    return first == 0x1B || first == '[' || first == 'H' || (first >= '0' && first <= '9');
}

void DetectCaller() {
    CallerLinkState& c = Caller();
    const ScreenSetup& setup = ScreensSetup();
    const std::uint8_t port = setup.com_port;
    // A base run forces output off and, like port 0, skips the line entirely.
    if (setup.base_run) c.RemoteOn = false;
    if (port == 0 || setup.base_run) {
        Say("Fossil-Actions disabled");
        return;
    }
    // Stored zero-based: configured port 1 becomes 0.
    c.FossilPort = static_cast<std::uint16_t>(port - 1);
    EmitDebugLine("Check Fossil");
    const std::string setting = CallerLineSetting(port);
    std::string error;
    if (!setting.empty()) c.line = CallerLine::Open(setting, &error);
    // An empty setting leaves no line and counts as no FOSSIL, like a failed open; only the
    // failure's error is logged.
    c.FossilOn = c.line != nullptr;
    if (!c.FossilOn) {
        Say("No FOSSIL installed.");
        if (!setting.empty()) LogLine("! " + CallerLineVariable(port) + "=" + setting + ": " + error);
        c.RemoteOn = false;
        return;
    }
    Say("Found FOSSIL.");
    EmitDebugLine("Check Carrier");
    c.CarrierOn = c.line->carrier();
    if (c.CarrierOn) {
        Say("Carrier detected.");
        const std::uint8_t mode = setup.ansi_mode;
        // ansi_mode 0 means never, 1 always, anything else asks the caller's terminal.
        if (mode == 0) {
            c.CallerAnsi = false;
        } else if (mode == 1) {
            c.CallerAnsi = true;
        } else {
            c.CallerAnsi = AnsiQuery();
            Say(c.CallerAnsi ? "User knows ANSI" : "User doesn't accepted ANSI :((");
            if (c.CallerAnsi) EmitDebugLine("User has ANSI");
        }
        // Only a caller who is there is written to.
        c.RemoteWanted = c.RemoteOn && c.line->up();
    } else {
        Say("No carrier.");
        // Without carrier the line is closed and FossilOn cleared, so later writes are dropped.
        c.line.reset();
        c.FossilOn = false;
    }
    c.RemoteOn = false;  // nothing is sent before the action screen
}

bool AnsiQuery() {
    CallerLinkState& c = Caller();
    CallerLine& line = *c.line;
    // Purged before and after, so only this query's reply is read and none of it stays behind.
    line.purge_input();
    line.purge_output();
    c.DataReady = false;
    // At most four tries, stopping at the first reply, a lost carrier or a failed write.
    for (int i = 0; i < 4 && !c.DataReady && line.carrier(); ++i) {
        if (!line.write("\x1B[6n\b\b\b\b", c.write_limit_ms)) break;
        line.drain(c.query_wait_ms);
        c.DataReady = line.wait_for_data(c.query_wait_ms);
    }
    bool ansi = false;
    if (c.DataReady) {
        // Only the first byte of the reply is judged.
        if (const auto first = line.read_byte()) ansi = IsAnsiAnswer(*first);
    }
    line.purge_input();
    line.purge_output();
    return ansi;
}

void AKTIONSCREEN2COM() {
    CallerLinkState& c = Caller();
    // Output begins here, and only if DetectCaller found a caller present.
    c.RemoteOn = c.RemoteWanted;
    if (!c.RemoteOn) return;
    EmitDebugLine("AKTIONSCREEN2COM");
    if (c.CallerAnsi) {
        // Clears in attribute 7, then switches to the title colour for the banner.
        c.TextAttr = 7;
        RemoteClrScr();
        c.TextAttr = Role(ColourTable::ScreenTitle);
        RemoteColour();
        RemoteCentred(Banner(), kRemoteCols, ' ');
        Put(1, 2, std::string(kRemoteCols, kDesk), Role(ColourTable::ScreenDesktop));
        RemoteActionWindow();
        const std::uint8_t desk = Role(ColourTable::ScreenDesktop);
        Put(1, 11, std::string(2, kDesk), desk);
        Put(3, 11, std::string(78, kDesk), 8);
        // Starts below the shaded row 11: a 10-row logo fills rows 12 to 21, a desktop row follows
        // at 22 and the status row at 23.
        int y = 12;
        for (const auto& row : LogoPicture()) {
            Put(1, y, std::string(4, kDesk), desk);
            Put(5, y, row, static_cast<std::uint8_t>(desk & 0x0F));
            Put(77, y, std::string(4, kDesk), desk);
            ++y;
        }
        Put(1, y++, std::string(kRemoteCols, kDesk), desk);
        RemoteGotoXY(1, y);
        c.TextAttr = Role(ColourTable::ScreenStatus);
        RemoteColour();
        RemoteCentred(Tr(kRemoteStatus), kRemoteCols, ' ');
        RemoteFlush();
        return;
    }
    // A plain caller gets a blank line, the boxed banner and two blank lines.
    RemoteWriteLn("");
    PlainBox(Banner());
    RemoteWriteLn("");
    RemoteWriteLn("");
}

void RemoteWrite(std::string_view cp437) {
    CallerLinkState& c = Caller();
    // Writes are dropped unless output is on and a line is open; the line's write result is
    // discarded.
    if (!c.RemoteOn || !c.FossilOn || !c.line || cp437.empty()) return;
    (void)c.line->write(cp437, c.write_limit_ms);
}

void RemoteWriteLn(std::string_view cp437) {
    RemoteWrite(std::string(cp437) + "\r\n");
}

std::string AnsiColour(std::uint8_t attribute) {
    // Attribute 0x1E: bit 0x08 adds ";1", foreground 6 gives 33, background 1 gives 34 + 10, so
    // "ESC[0;1;33;44m"; bit 0x80 would add ";5".
    std::string seq = "\x1B[0";
    if (attribute & 0x08) seq += ";1";
    if (attribute & 0x80) seq += ";5";
    seq += ";" + std::to_string(kAnsiColour[attribute & 7]);
    seq += ";" + std::to_string(kAnsiColour[(attribute >> 4) & 7] + 10);
    return seq + "m";
}

void RemoteColour() {
    CallerLinkState& c = Caller();
    // Remembers the last attribute sent so repeated colours cost nothing on the line.
    if (c.TextAttr == c.LastAttr) return;
    RemoteWrite(AnsiColour(c.TextAttr));
    c.LastAttr = c.TextAttr;
}

void RemoteGotoXY(int x, int y) {
    // An out-of-range position sends nothing and leaves the remembered cursor as it was.
    if (x < 1 || x > kRemoteCols || y < 1 || y > kRemoteRows) return;
    RemoteWrite("\x1B[" + std::to_string(y) + ";" + std::to_string(x) + "H");
    Caller().cursor_x = x;
    Caller().cursor_y = y;
}

void RemoteClrEol() { RemoteWrite("\x1B[K"); }

void RemoteClrScr() {
    RemoteColour();
    RemoteWrite("\x1B[2J");
    RemoteGotoXY(1, 1);
}

void RemoteCentred(std::string_view text, int width, char fill) {
    // Width 11 with "ABC": before = (11 - 3) / 2 = 4 and after = 11 - 4 - 3 = 4 fill characters.
    width = std::min(width, kRemoteCols);
    text = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    const int before = (width - static_cast<int>(text.size())) / 2;
    RemoteWrite(std::string(static_cast<std::size_t>(before), fill) + std::string(text));
    // A full-width space-filled line is ended by clearing to end of line and moving to the next
    // row instead of padding.
    if (fill == ' ' && width == kRemoteCols) {
        RemoteClrEol();
        RemoteGotoXY(1, Caller().cursor_y + 1);
    } else {
        RemoteWrite(std::string(static_cast<std::size_t>(width - before - static_cast<int>(text.size())), fill));
    }
}

void RemoteFlush() {
    // The line's own buffers carry the text; a caller who reads slowly is
    // not waited for, except by the cursor query and the hang-up.
}

void RemoteMessie(std::string_view cp437) {
    CallerLinkState& c = Caller();
    // Only ANSI callers have a message field.
    if (!c.RemoteOn || !c.CallerAnsi) return;
    // Padded to the full width so a shorter message covers a longer one before it.
    std::string text(cp437.substr(0, kMessieWidth));
    text.resize(kMessieWidth, ' ');
    Put(24, 9, text, Role(ColourTable::ActionMessage));
    RemoteFlush();
}

void RemoteSetAction(int action) {
    CallerLinkState& c = Caller();
    // Action numbers outside the known range are ignored.
    if (!c.RemoteOn || action < action::kFirst || action > action::kLast) return;
    if (c.CallerAnsi) {
        // The previous box is repainted in the done colour before the new one is marked active.
        if (c.active_box != 0) DrawRemoteBox(c.active_box, Role(ColourTable::ActionDone));
        DrawRemoteBox(action, Role(ColourTable::ActionActive));
        c.active_box = action;
    } else {
        const std::string text = ActionName(action);
        // Backspaces over the last action name, then writes the new one and keeps its length for
        // next time.
        RemoteWrite(std::string(static_cast<std::size_t>(c.ActionLen), '\b'));
        c.ActionLen = static_cast<int>(text.size());
        RemoteWrite(text);
    }
    RemoteFlush();
}

void RemoteResetActions() {
    CallerLinkState& c = Caller();
    if (!c.RemoteOn || !c.CallerAnsi) return;
    // Every box back to inactive, with none marked active.
    for (int n = action::kFirst; n <= action::kLast; ++n) DrawRemoteBox(n, Role(ColourTable::ActionInactive));
    c.active_box = 0;
}

void RemoteDiskLabel(std::string_view name, std::string_view extension, const ShownArchive& previous) {
    CallerLinkState& c = Caller();
    if (!c.RemoteOn) return;
    if (c.CallerAnsi) {
        Put(5, 6, Centred8(name), Role(ColourTable::ActionDiskLabel));
        Put(5, 7, Centred8(extension), Role(ColourTable::ActionDiskLabel));
        return;
    }
    // The same archive shown again leaves the plain line untouched.
    if (name == c.last_name && extension == c.last_ext) return;
    std::string out(static_cast<std::size_t>(c.PrefixLen), '\b');
    // The previous archive is counted only if an action was shown for it.
    if (c.ActionLen != 0) {
        out.append(static_cast<std::size_t>(c.ActionLen), '\b');
        CountShownArchive(previous);
    }
    RemoteWrite(out);
    std::string counts;
    if (previous.done > 0) counts += "Done:" + std::to_string(previous.done) + " ";
    if (c.BadCount != 0) counts += "Bad:" + std::to_string(c.BadCount) + " ";
    if (c.VirCount != 0) counts += "Vir:" + std::to_string(c.VirCount) + " ";
    // Done 3 and Bad 1 build "Done:3 Bad:1 ", whose trailing space is dropped to give "<Done:3
    // Bad:1>  ".
    if (!counts.empty()) {
        counts.pop_back();
        counts = "<" + counts + ">  ";
    }
    const std::string prefix = counts + "[" + std::string(name) + "." + std::string(extension) + "] -=> ";
    RemoteWrite(prefix);
    c.ActionLen = 0;
    c.PrefixLen = static_cast<int>(prefix.size());
    c.last_name = name;
    c.last_ext = extension;
}

void RemoteSummary(const ShownArchive& last) {
    CallerLinkState& c = Caller();
    if (!c.RemoteOn) return;
    if (c.CallerAnsi) {
        c.TextAttr = 7;
        RemoteColour();
        RemoteClrScr();
        return;
    }
    // Backspaces over the prefix and action, counts the last archive, then boxes the totals.
    RemoteWrite(std::string(static_cast<std::size_t>(c.PrefixLen + c.ActionLen), '\b'));
    CountShownArchive(last);
    PlainBox("\xB2\xB2\xB1\xB1\xB0\xB0 [" + std::to_string(last.done) + "] files done   Bad : [" +
             std::to_string(c.BadCount) + "]    Virus : [" + std::to_string(c.VirCount) + "] \xB0\xB0\xB1\xB1\xB2\xB2");
    RemoteWriteLn("");
    RemoteWriteLn("");
    RemoteWriteLn("");
    RemoteFlush();
}

bool HangUp() {
    CallerLinkState& c = Caller();
    // Returns true when there was nothing to hang up or the line dropped; false when it stayed up
    // or cannot be hung up.
    if (!c.RemoteOn) return true;
    // Cleared first so nothing more is sent to the caller.
    c.RemoteOn = false;
    if (!c.FossilOn || !c.line || !c.line->up()) return true;
    // The archive's log line is open while its disposition runs: the
    // outcome follows it.
    const HangUpOutcome outcome = c.line->hang_up();
    switch (outcome) {
        case HangUpOutcome::Dropped: c.pending_log = "\xFE The caller's line was hung up."; break;
        case HangUpOutcome::StillUp: c.pending_log = "! The caller's line did not drop (DTR low, ATH sent)."; break;
        case HangUpOutcome::CannotHangUp:
            c.pending_log = c.line->kind() == CallerLineKind::Pty
                                ? "! The caller's line is a pseudo terminal: it cannot be hung up from here."
                                : "! The caller's line is a pipe: it cannot be hung up from here.";
            break;
    }
    // Writes the pending line now if the log allows it, otherwise on a later call.
    LogCallerLoss();
    return outcome == HangUpOutcome::Dropped;
}

}  // namespace mrv
