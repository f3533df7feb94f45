#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/dos_datetime.h"

namespace mrv {

// The run-time error report: when the program stops on a fault it did not
// plan for, five lines go into an ".ERR" file beside the log, and the
// program ends with FaultExitCode (0 unless the program sets another: the
// checker ends with 3, "not checked", so that a fault never looks like a
// finished check).
struct ErrorReportState {
    std::string ErrPath;   // the log file (or its directory); "" at start
    std::string ErrTitle;  // program title written into the report
    std::function<void()> ErrHook;  // shows the internal-error window
    std::function<void(std::uint16_t code)> LogHook;  // notes the fault in the program's log
    bool ReportOn = false;
    bool PlannedEnd = false;
    int FaultExitCode = 0;

    std::string program_dir;   // the program's own directory, DOS, trailing backslash
    std::string program_name;  // without extension
    std::string report_path;   // DOS path, set by SetErrFile
};
ErrorReportState& ErrorReport();

// Resets the state for a program run from program_dir under program_name,
// names the report file and catches fatal signals and escaping exceptions.
void InitErrorReport(std::string program_dir, std::string program_name);

// The exit code after a fault, for faults caught as exceptions and as
// signals alike (InitErrorReport resets it to 0).
void SetFaultExitCode(int code);

// Names the report file from ErrPath: directory + name + ".ERR" when ErrPath
// has a name; otherwise the program's name + ".ERR" in ErrPath (taken as a
// directory) or, with ErrPath empty, in the program's directory.
void SetErrFile();

// The text of a run-time error code ("Undefined Error" for unknown codes).
std::string_view RunTimeErrorText(std::uint16_t code);

// The report lines for a fault, CR LF ended.
std::string FormatReport(std::uint16_t code, std::uint32_t address, const DosDateTime& when);

// Ends the program after a fault: the hooks, the report when switched on,
// exit code FaultExitCode.
[[noreturn]] void OnFatalError(std::uint16_t code, std::uint32_t address);

// Ends the program with the code; a non-zero code is a planned end that
// writes no report.
[[noreturn]] void Terminate(int code);

}  // namespace mrv
