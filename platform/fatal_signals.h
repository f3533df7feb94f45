#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mrv {

// What a fatal signal stands for in the run-time error numbering: invalid
// memory access and bus errors as an invalid pointer operation (204), an
// arithmetic fault as a division by zero (200), anything else (illegal
// instruction, abort) as an undefined error (216).
std::uint16_t RunTimeCodeForSignal(int signal_number);

// Called on a fatal signal with its run-time error code and the fault
// location as a 32-bit offset into the program. Runs on an alternate stack
// inside the signal handler: it may only use async-signal-safe calls; the
// process ends when it returns.
using FatalSignalHandler = void (*)(std::uint16_t code, std::uint32_t address);

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. After the handler the
// process ends with the fatal exit code (0 unless set).
void InstallFatalSignalHandler(FatalSignalHandler handler);
void SetFatalSignalExitCode(int code);

// The program offset of a code address (for faults that are not signals).
std::uint32_t ProgramOffsetOf(const void* code_address);

// Cancel requests from outside (SIGINT, SIGTERM, SIGHUP): they set a flag
// that the program polls where it would look for the Esc key, and wake a
// wait on CancelWakeFd (readable from the first request on, -1 before the
// signals are installed).
void InstallCancelSignals();
bool CancelRequested();
int CancelSignal();  // the signal of the last request, 0 when none
void ClearCancelRequest();
int CancelWakeFd();
void DrainCancelWake();
// While the caller's line is this process's controlling terminal or its
// standard input and output, SIGHUP means the caller has gone: it is then
// remembered (HangupReceived) and cancels nothing.
void SetHangupIsCarrierLoss(bool carrier_loss);
bool HangupIsCarrierLoss();
bool HangupReceived();
// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string CancelSignalName(int signal_number);

// Writing to a pipe nobody reads any more fails (EPIPE) instead of ending
// the program. Child programs start with the default again.
void IgnoreBrokenPipes();

}  // namespace mrv

namespace mrv {

// For writing a report from inside a signal handler: appends the bytes to a
// host file with plain system calls only.
bool SignalSafeAppend(const char* host_path, const char* bytes, std::size_t length);
// Seconds since the epoch, and the local time's distance from UTC now.
std::int64_t SignalSafeEpochSeconds();
std::int64_t LocalUtcOffsetSeconds();

}  // namespace mrv
