#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "checker/screens/screen_setup.h"
#include "platform/caller_line.h"

namespace mrv {

// The caller's side of the action screen: while an upload is checked, the
// caller who sent it watches the check on the line the COM port's setting
// names (MRV_COM<n>, the port of the screens' setup): the action screen mirrored in ANSI colours, or one
// plain line per archive. Nothing the caller does or fails to do changes a
// check: every write has a time limit, a lost line is logged once and the
// check goes on without the caller.
struct CallerLinkState {
    std::uint16_t FossilPort = 0;  // ComPort - 1
    bool FossilOn = false;         // the line opened
    bool RemoteOn = true;          // output to the caller is enabled
    bool RemoteWanted = false;     // a caller with carrier was found
    bool CarrierOn = false;
    bool DataReady = false;
    bool CallerAnsi = false;
    std::uint8_t LastAttr = 0;     // attribute of the last colour sequence sent
    std::uint8_t TextAttr = 7;     // the attribute the next text is sent in
    int cursor_x = 0, cursor_y = 0;
    int active_box = 0;            // the box shown running on the caller's screen
    int BadCount = 0, VirCount = 0;
    int ActionLen = 0, PrefixLen = 0;
    std::string last_name, last_ext;

    std::unique_ptr<CallerLine> line;
    bool loss_logged = false;
    std::string pending_log;  // a log line waiting for the end of the archive's line
    // Time limits: a write, and each of the cursor query's four waits.
    int write_limit_ms = 5000;
    int query_wait_ms = 500;
};

CallerLinkState& Caller();
// Closes the line (its settings given back) and forgets the state.
void ResetCallerLink();

// The caller is still there to be written to.
bool CallerOnLine();
// A line that went away says so once in the log, between two log lines;
// so does the hang-up's outcome.
void LogCallerLoss();

void DetectCaller();
bool AnsiQuery();
// The first byte of the caller's answer to the cursor position request
// shows an ANSI terminal: ESC, "[", "H" or a digit.
bool IsAnsiAnswer(std::uint8_t first);
void AKTIONSCREEN2COM();

void RemoteWrite(std::string_view cp437);
void RemoteWriteLn(std::string_view cp437);
void RemoteColour();
void RemoteGotoXY(int x, int y);
void RemoteClrEol();
void RemoteClrScr();
void RemoteCentred(std::string_view text, int width, char fill);
// Waits until what was sent has left the line (bounded).
void RemoteFlush();

void RemoteMessie(std::string_view cp437);
void RemoteSetAction(int action);
void RemoteResetActions();
// A new archive on the caller's disk picture; a plain-text caller's line
// counts the one shown before it and the uploads done.
void RemoteDiskLabel(std::string_view name, std::string_view extension, const ShownArchive& previous);
void RemoteSummary(const ShownArchive& last);
// Drops the caller: true when the line went down (or no caller was on).
bool HangUp();

// The colour sequence for an attribute: ESC [0;1;5;fg;bg m.
std::string AnsiColour(std::uint8_t attribute);

}  // namespace mrv
