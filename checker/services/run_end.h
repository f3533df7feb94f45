#pragma once

namespace mrv {

// The end of a run: work files removed, the summary in the log, the end
// screen, the exit code: 1 for a bad or infected single upload whatever the
// code asked for, 3 instead of 0 when an upload was not checked. Never
// return.
[[noreturn]] void ENDELOG(int code);
// Work of a higher layer that the run's end must put right when it ends
// early (a stage left open): ENDELOG calls each first, in the order given;
// the same function given twice is called once.
void CallAtRunEnd(void (*put_right)());
// Empties and removes the work directory on the temp drive first.
[[noreturn]] void ENDE(int code);
// A cancel by the sysop or the caller (Esc, or SIGINT/SIGTERM without a
// terminal): total also clears the work directory. Exit code 1.
[[noreturn]] void CANCELLESC(bool total);

// True when a cancel key (Esc, "-", the second code of Alt+X) was read or the
// process was asked to stop; a waiting key is consumed in any case.
bool EscPressed();
// The same for the keyboard alone: a cancel key was read (and consumed).
bool CancelKeyPressed();

// Ends the run with the code after the countdown; restarting the machine is
// left to the platform.
[[noreturn]] void RestartComputer(int code);

}  // namespace mrv
