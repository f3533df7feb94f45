#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// Result codes of a swapped start (and of the built-in command processor).
namespace exec_result {
constexpr std::uint16_t kNotFound = 0x200;       // + n
constexpr std::uint16_t kNoProcessor = 0x207;
constexpr std::uint16_t kStartRefused = 0x300;   // + DOS error
constexpr std::uint16_t kRedirection = 0x600;    // (+ DOS error)
constexpr std::uint16_t kAbnormalEnd = 0x100;    // + signal: ended by a signal or the time limit
}  // namespace exec_result

// The program runner's state.
struct ExecState {
    // The DOS window of the action screen.
    int left = 3, top = 14, right = 78, bottom = 22;
    std::string redirect_dir = "C:\\";
    std::string swap_name;                  // "MRVSWAP$." + node suffix, once known
    std::string swap_dir_candidate = ".\\";
    bool SwapOn = false;
    // A child running longer than this is ended and counts as failed. 30
    // minutes: far more than any packer or scanner takes on an upload, and
    // short enough that a hung one frees its node the same hour.
    int time_limit_seconds = 30 * 60;

    std::uint16_t DosExitCode = 0;  // the last child's end: type * 256 + exit code
    std::uint16_t StartError = 0;   // the DOS error of the last start, 0 when it ran
    bool TimedOut = false;          // the last child was ended by the time limit
    bool Cancelled = false;         // the last child was ended by a cancel request
    // Asked while a child runs, when set (the unpack limits): false ends
    // the child as the time limit does, and leaves Stopped set; the watch
    // says why in StopReason.
    std::function<bool()> watch;
    bool Stopped = false;           // the last child was ended by the watch
    std::string StopReason;
    std::uint16_t DosError = 0;     // the result of the last swapped start
    std::vector<std::string> last_output;  // the last windowed child's output lines
};
ExecState& Exec();

// At start: the DOS window from the screen size, the redirect directory "C:\",
// the time limit from MRV_EXEC_TIMEOUT (seconds) when set.
void InitExec(int screen_cols, int screen_rows);

// Starts a program (a DOS name as typed) with a DOS command tail, in the host
// directory of the current DOS directory. Returns the end as type * 256 +
// exit code (DosExitCode); a start that failed leaves StartError set.
std::uint16_t PlainExec(std::string_view program, std::string_view arguments);

// PlainExec inside the DOS window of the action screen, the child's output
// shown there as it comes and kept for the debug file.
std::uint16_t EXECWIN(std::string_view program, std::string_view arguments);

// The swapped start: output into REDIR$$$.TMP of the redirect directory, the
// result code of SwapExec (also left in DosError).
std::uint16_t EXECSWAP(std::string_view program, std::string_view arguments);

// EXECSWAP when SwapOn, else EXECWIN.
std::uint16_t ScanExec(std::string_view program, std::string_view arguments);

// Resolves program and command processor, takes redirections out of the
// arguments, and starts. No memory needs swapping here: the method is always
// "Spawn". Result codes: 0..255 the exit code, 0x200 + n not found, 0x207 no
// command processor, 0x300 + e start refused, 0x600 (+ e) redirection,
// 0x100 + signal abnormal end.
std::uint16_t SwapExec(std::string_view program, std::string_view arguments, std::uint16_t flags,
                       std::uint16_t paragraphs, bool new_environment);

// "[ Spawn.. ]" and its kin across the screen.
int SwapStatus(int kind, int method, std::string_view program, std::string_view arguments);

}  // namespace mrv
