#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mrv {

// What carries the caller's line: a serial device with modem lines, a
// pseudo terminal (a Linux BBS's caller, a DOS emulator's virtual port),
// a socket (the BBS's connection, handed over as a descriptor), or pipes.
enum class CallerLineKind { Serial, Pty, Socket, Stream };

enum class HangUpOutcome {
    Dropped,       // the line is down now
    StillUp,       // a serial line whose carrier stayed after DTR and "ATH"
    CannotHangUp,  // a pseudo terminal or a pipe: nothing here can drop it
};

// The line to the caller, opened from the setting of a COM port:
//   a device path   a serial device or a pseudo terminal, opened without
//                   becoming its controlling terminal;
//   "fd:N"          descriptor N inherited from the BBS (socket or terminal);
//   "door32:PATH"   the descriptor a DOOR32.SYS drop file names (its comm
//                   type 1 or 2 and its comm or socket handle);
//   "stdio"         standard input and output.
// What is written is CP437; with MRV_CALLER_CHARSET=utf-8 the caller's
// terminal gets it as UTF-8.
// The line never blocks the program: every write has a time limit, and a
// line that fails, hangs up or takes nothing in time is marked gone (its
// reason kept) and takes no more writes. Terminal settings are changed to a
// raw 8-bit line while open and given back when the line is closed; a
// device opened by path is left without hang-up on close, so that ending
// the program never drops the caller.
class CallerLine {
public:
    static std::unique_ptr<CallerLine> Open(std::string_view setting, std::string* error);
    ~CallerLine();
    CallerLine(const CallerLine&) = delete;
    CallerLine& operator=(const CallerLine&) = delete;

    CallerLineKind kind() const { return kind_; }
    // The line is this process's controlling terminal, or its standard
    // input and output: SIGHUP then means the caller has gone.
    bool hangup_is_carrier_loss() const { return hangup_is_loss_; }

    bool up() const { return gone_.empty(); }
    const std::string& gone_reason() const { return gone_; }

    // Carrier: DCD on a serial line; elsewhere, the other side has not hung
    // up or closed. A lost carrier marks the line gone.
    bool carrier();
    // Sends every byte within limit_ms; false (the line gone) on an error,
    // a hang-up or the time limit.
    bool write(std::string_view cp437, int limit_ms);
    // Waits at most wait_ms for a byte from the caller (also ends early on
    // a hang-up); true when one waits.
    bool wait_for_data(int wait_ms);
    // One byte from the caller, if one waits; end-of-file marks the line gone.
    std::optional<std::uint8_t> read_byte();
    // Throws away what the caller sent (at most 64 KiB, never waiting) and
    // what was not sent yet where the line can say so.
    void purge_input();
    void purge_output();
    // Waits until what was written has left the line, at most limit_ms.
    void drain(int limit_ms);
    // Serial: DTR low for a second, then "+++" and "ATH" as a modem wants
    // them; a socket is shut down. The line is gone afterwards.
    HangUpOutcome hang_up();

private:
    CallerLine() = default;
    void mark_gone(std::string reason);
    bool tty() const { return kind_ == CallerLineKind::Serial || kind_ == CallerLineKind::Pty; }

    CallerLineKind kind_ = CallerLineKind::Stream;
    int in_fd_ = -1;
    int out_fd_ = -1;
    bool in_socket_ = false;
    bool out_socket_ = false;
    bool hangup_is_loss_ = false;
    bool device_opened_ = false;  // a device path opened here, not inherited
    bool utf8_ = false;           // the caller's terminal shows UTF-8, not CP437
    std::string gone_;
    bool settings_saved_ = false;
    std::string saved_settings_;  // the terminal's settings as found (struct termios)
};

// The setting of COM port n (1..8): MRV_COM<n>, empty when unset.
std::string CallerLineSetting(int port);
// The name of that variable, for messages.
std::string CallerLineVariable(int port);
// True when the setting names standard input and output.
bool IsStdioLine(std::string_view setting);

// Gives an open terminal line its settings back (without hang-up on close);
// async-signal-safe, for the end after a fatal signal.
void RestoreCallerLineSettings();

}  // namespace mrv
