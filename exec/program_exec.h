#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "exec/exec_result.h"

namespace mrv {

// The program runner's settings for the run: where and how children start.
// What one start produced is in the ExecResult it returns.
struct ExecSettings {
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
    // Asked while a child runs, when set (the unpack limits): a reason ends
    // the child as the time limit does, and the start's result is Stopped
    // with that reason; empty lets it go on.
    std::function<std::string()> watch;
};
ExecSettings& Exec();

// At start: the DOS window from the screen size, the redirect directory "C:\",
// the time limit from MRV_EXEC_TIMEOUT (seconds) when set.
void InitExec(int screen_cols, int screen_rows);

// Starts a program (a DOS name as typed) with a DOS command tail, in the host
// directory of the current DOS directory, and tells how it ended.
ExecResult PlainExec(std::string_view program, std::string_view arguments);

// PlainExec inside the DOS window of the action screen, the child's output
// shown there as it comes and kept for the debug file.
ExecResult EXECWIN(std::string_view program, std::string_view arguments);

// The swapped start: output into REDIR$$$.TMP of the redirect directory.
ExecResult EXECSWAP(std::string_view program, std::string_view arguments);

// EXECSWAP when SwapOn, else EXECWIN.
ExecResult ScanExec(std::string_view program, std::string_view arguments);

// Resolves program and command processor, takes redirections out of the
// arguments, and starts. No memory needs swapping here: the method is always
// "Spawn".
ExecResult SwapExec(std::string_view program, std::string_view arguments, std::uint16_t flags,
                    std::uint16_t paragraphs, bool new_environment);

// "[ Spawn.. ]" and its kin across the screen.
int SwapStatus(int kind, int method, std::string_view program, std::string_view arguments);

}  // namespace mrv
