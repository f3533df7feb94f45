#pragma once

#include <cstdint>
#include <string_view>

#include "exec/exec_result.h"

namespace mrv {

// An upload whose check cannot be completed is "not checked": a packer or the
// scanner could not start, ended abnormally or reached the time limit, no
// installed tool reads the format or does the operation, the scanner reported
// neither "clean" nor a virus, or scanning is on and there is no scanner. A
// tool's failure is never taken for a verdict on the upload: such an upload
// stays as it was (not converted, renamed, moved, stamped or dated), it is not
// recorded in MV-UAC.DAT (the next run tries again), its description-list
// entry is left alone, and the run ends with exit code 3.

// Clears the state when the check of the next upload begins.
void BeginCheck();

// Marks the upload being checked as not checked. The reason goes on the
// message line and completes the upload's log line (or starts a fresh one),
// as "Not checked: scanner error 3". The first reason counts.
void MarkNotChecked(std::string_view reason);

// Whether the check of the current upload could not be completed.
bool IsNotChecked();
// The same, unless the check found a virus or a broken archive before the
// failure: that verdict stands.
bool UploadNotChecked();

// Counts the upload just checked for the end of the run when it ended not
// checked.
void EndCheck();

// Judges the end of a tool run (what EXECWIN or ScanExec returned):
// when the tool could not do its job at all (it could not start, or exited
// 127 because the Linux tool behind it is missing, or 126 because no
// installed tool reads the format or does the operation, or it ended
// abnormally or by the time limit), the upload is marked not checked with
// "<what> could not start" and the like, a hint line the tool printed is
// shown and logged, and the result is true. A tool that was ended by a
// cancel request (SIGINT, SIGTERM, SIGHUP) cancels the run instead.
bool MarkIfToolFailed(std::string_view what, const ExecResult& result);

// A run-time error ends the run: the upload under check, if any, is marked
// not checked, and the log says that the run ended there (the run's exit
// code is then 3, set through the error report).
void NoteRunTimeError(std::uint16_t code);

// The exit code of a run that ends with code: 3 instead of 0 when an upload
// was not checked.
int ExitCodeWithNotChecked(int code);

}  // namespace mrv
