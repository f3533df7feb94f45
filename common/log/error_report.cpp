/*
 * Ends the program after an unplanned fault and writes a short report file. InitErrorReport resets
 * the shared state, names the report through SetErrFile and installs two entry points.
 * OnSignalFault handles fatal signals and uses only what SetErrFile prepared in fixed buffers.
 * OnTerminate handles escaping exceptions, turning each into a code and an address for
 * OnFatalError. OnFatalError runs the hooks, appends the report that BuildReport lays out and
 * exits; Terminate is the planned way out.
 */
#include "common/log/error_report.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include "base/dos_path_text.h"
#include "common/log/append_file.h"
#include "common/log_text.h"
#include "common/run_error.h"
#include "platform/dos_filesystem.h"
#include "platform/fatal_signals.h"
#include "platform/host_clock.h"
#include "platform/terminal_console.h"

namespace mrv {

namespace {

struct ErrorText {
    std::uint16_t code;
    const char* text;
};

// Searched from the start: the first entry with the code wins (so 8 is
// "Memory too low for an Exec").
constexpr ErrorText kErrorTexts[] = {
    {1, "Invalid function number"}, {2, "File not found"}, {3, "Path not found"},
    {4, "Too many open files"}, {5, "File access denied"}, {6, "Invalid File handle"},
    {8, "Memory too low for an Exec"}, {8, "Insufficient memory"}, {9, "Invalid memory block address"},
    {10, "Invalid environment"}, {11, "Invalid format"}, {12, "Invalid file access mode"},
    {13, "Invalid data"}, {15, "Invalid drive number"}, {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"}, {18, "No more files"}, {19, "Writing on write prot. disk"},
    {20, "Bad Disk Unit"}, {21, "Drive not ready"}, {22, "Unknown command"},
    {23, "Data error (CRC)"}, {24, "Bad request structure length"}, {25, "Seek error"},
    {26, "Unknown media type"}, {27, "Sector not found"}, {28, "Printer out of paper"},
    {29, "Write fault"}, {30, "Read fault"}, {31, "General failure"},
    {32, "Sharing violation"}, {33, "Lock violation"}, {34, "Invalid disk change"},
    {35, "FCB unavailable"}, {36, "Sharing buffer overflow"}, {72, "Print/disk redirection paused"},
    {80, "File exists"}, {82, "Cannot make directory entry"}, {83, "Fail on INT 24"},
    {84, "Too many redirections"}, {85, "Duplicate redirection"}, {86, "Invalid password"},
    {87, "Invalid parameter"}, {88, "Network device fault"}, {100, "Read Disk Error"},
    {101, "Disk Write Error"}, {102, "File not asigned"}, {103, "File not open"},
    {104, "File not open for input"}, {105, "File not open for output"}, {106, "Invalid numeric format"},
    {150, "Disk is write protected"}, {151, "Unknown Unit"}, {152, "Unknown Command"},
    {154, "CRC error in data"}, {155, "Bad drive request structure lenght"}, {156, "Disk seek error"},
    {157, "Unknown Media Type"}, {158, "Sector not found"}, {159, "Printer out of paper"},
    {160, "Device write fault"}, {161, "Device fault error"}, {162, "Hardware failure"},
    {200, "Division by zero"}, {201, "Range check error"}, {202, "Stack overflow error"},
    {203, "Heap overflow error"}, {204, "Invalid pointer operation"}, {205, "Floating point overflow"},
    {206, "Floating point underflow"}, {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"}, {209, "Overlay file read error"}, {210, "Object not initialized"},
    {211, "Call to abstract method"}, {212, "Stream registration error"},
    {213, "Collection index out of range"}, {214, "Collection overflow error"},
};
// Fails the build when a row is added or dropped without this count being changed with it.
static_assert(std::size(kErrorTexts) == 78);

constexpr std::uint16_t kStackOverflow = 202;
constexpr std::uint16_t kHeapOverflow = 203;
// Code 217 has no row in the table, so its report reads "Undefined Error".
constexpr std::uint16_t kUnhandledException = 217;

// Prepared for the signal handler, which may not allocate: the report's host
// path and the UTC offset of local time.
std::array<char, 4096> g_report_host_path{};
// Seconds to add to UTC to get local time, taken when SetErrFile last ran.
std::int64_t g_utc_offset = 0;

// A text built in a fixed buffer, without allocating.
class FixedText {
public:
    // Characters beyond the 1024 the buffer holds are dropped, so an overlong title shortens the
    // report instead of failing.
    void add(std::string_view s) {
        for (char c : s) {
            if (len_ < buf_.size()) buf_[len_++] = c;
        }
    }
    // Digits come out lowest first and are added in reverse: 217 is stored as 7, 1, 2 and written
    // as "217".
    void dec(unsigned v) {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && n < 12);
        while (n) add(std::string_view(&digits[--n], 1));
    }
    // Writes v modulo 100 as two digits: 7 gives "07", and 1994 gives "94".
    void two(int v) {
        const char d[2] = {static_cast<char>('0' + (v / 10) % 10), static_cast<char>('0' + v % 10)};
        add(std::string_view(d, 2));
    }
    // Four hex digits, highest nibble first: 0x1A2 gives "01A2".
    void hex4(unsigned v) {
        constexpr char kHex[] = "0123456789ABCDEF";
        for (int shift = 12; shift >= 0; shift -= 4) add(std::string_view(&kHex[(v >> shift) & 0xF], 1));
    }
    std::string_view view() const { return {buf_.data(), len_}; }

private:
    std::array<char, 1024> buf_{};
    std::size_t len_ = 0;
};

void BuildReport(FixedText& out, std::uint16_t code, std::uint32_t address, const DosDateTime& when) {
    constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
    const ErrorReportState& s = ErrorReport();
    if (!s.ErrTitle.empty()) {
        out.add("Programname   : ");
        out.add(s.ErrTitle);
        out.add("\r\n");
    }
    out.add("Runtime-Error : ");
    out.dec(code);
    out.add(" (");
    out.add(RunTimeErrorText(code));
    out.add(")\r\nAddress       : ");
    // The address is written as two 16-bit halves, so 0x0012ABCD reads "0012:ABCD".
    out.hex4(address >> 16);
    out.add(":");
    out.hex4(address & 0xFFFF);
    out.add("\r\nTime/Date     : ");
    out.two(when.hour);
    out.add(":");
    out.two(when.minute);
    out.add(":");
    out.two(when.second);
    out.add(" ");
    out.two(when.day);
    out.add(" ");
    out.add(kMonths[(when.month >= 1 && when.month <= 12) ? when.month - 1 : 0]);
    out.add(" ");
    out.two(when.year % 100);
    out.add("\r\n\r\n");
}

// Local date and time from epoch seconds, without the C library (which is
// not safe inside a signal handler).
DosDateTime CivilFromEpoch(std::int64_t seconds) {
    // Example: 0 seconds gives days 0, shifted to 719468, era 4, day of era 135080, year of era
    // 369, day of year 306 and month index 10, which is 1 January 1970 at 00:00:00. For negative
    // seconds, one day is borrowed so that rest stays between 0 and 86399.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts in a calendar whose year starts on 1 March, so the leap day is the last day of a
    // year; month indexes 10 and 11 map back to January and February of the following year.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return DosDateTime{year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60),
                       static_cast<int>(rest % 60)};
}

void OnSignalFault(std::uint16_t code, std::uint32_t address) {
    const ErrorReportState& s = ErrorReport();
    // With the report off, or no host path prepared (SetErrFile not run, or the path too long),
    // nothing is written.
    if (!s.ReportOn || g_report_host_path[0] == '\0') return;
    FixedText report;
    // Uses only the prepared offset and path and a stack buffer, so nothing on this path
    // allocates.
    BuildReport(report, code, address, CivilFromEpoch(SignalSafeEpochSeconds() + g_utc_offset));
    SignalSafeAppend(g_report_host_path.data(), report.view().data(), report.view().size());
}

void OnTerminate() {
    std::uint16_t code = kUnhandledException;
    std::uint32_t address = 0;
    // The exception is rethrown to learn its type. RunTimeError gives its code and its address as
    // a program offset, bad_alloc becomes 203, and anything else, or no exception at all, stays
    // 217 at address 0.
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const RunTimeError& e) {
            code = e.code();
            address = ProgramOffsetOf(e.code_address());
        } catch (const std::bad_alloc&) {
            code = kHeapOverflow;
        } catch (...) {
        }
    }
    OnFatalError(code, address);
}

}  // namespace

ErrorReportState& ErrorReport() {
    static ErrorReportState state;
    return state;
}

// The reset comes first, so ReportOn, the hooks and FaultExitCode start from their defaults; the
// directory and name are set before SetErrFile, which reads them while ErrPath is still empty.
void InitErrorReport(std::string program_dir, std::string program_name) {
    ErrorReport() = ErrorReportState{};
    ErrorReport().program_dir = std::move(program_dir);
    ErrorReport().program_name = std::move(program_name);
    SetErrFile();
    InstallFatalSignalHandler(OnSignalFault);
    std::set_terminate(OnTerminate);
}

// Faults caught as signals end in the platform's handler, so the code is passed there too.
void SetFaultExitCode(int code) {
    ErrorReport().FaultExitCode = code;
    SetFatalSignalExitCode(code);
}

void SetErrFile() {
    ErrorReportState& s = ErrorReport();
    const DosPathParts parts = SplitDosPath(s.ErrPath);
    // With a name in ErrPath, its extension gives way to ".ERR", so "RUN.LOG" is reported into
    // "RUN.ERR" in the same directory.
    if (!parts.name.empty()) {
        s.report_path = parts.dir + parts.name + ".ERR";
    } else {
        const std::string dir = s.ErrPath.empty() ? s.program_dir : AddBackslash(s.ErrPath);
        s.report_path = dir + s.program_name + ".ERR";
    }
    // The offset and host path are taken now because the signal handler cannot work them out;
    // after a change of ErrPath, signals see the new report path only once this runs again.
    g_utc_offset = LocalUtcOffsetSeconds();
    g_report_host_path.fill('\0');
    // The path is copied only when it leaves room for the closing zero; otherwise the buffer stays
    // empty and signal faults write no report.
    if (auto host = Dos().host_path_of(s.report_path); host && host->size() < g_report_host_path.size()) {
        std::copy(host->begin(), host->end(), g_report_host_path.begin());
    }
}

std::string_view RunTimeErrorText(std::uint16_t code) {
    for (const auto& e : kErrorTexts) {
        if (e.code == code) return e.text;
    }
    return "Undefined Error";
}

std::string FormatReport(std::uint16_t code, std::uint32_t address, const DosDateTime& when) {
    FixedText report;
    BuildReport(report, code, address, when);
    return std::string(report.view());
}

void OnFatalError(std::uint16_t code, std::uint32_t address) {
    ErrorReportState& s = ErrorReport();
    std::set_terminate(std::abort);  // a fault inside the report ends without a second one
    // A zero code, or an end that Terminate planned, leaves quietly with that code, without hooks
    // or a report.
    if (code == 0 || s.PlannedEnd) {
        RestoreTerminal();
        std::_Exit(code);
    }
    // The log hook has its own try, so a throw there still lets the window and the report run; a
    // throw from ErrHook skips the report.
    try {
        if (s.LogHook) s.LogHook(code);
    } catch (...) {
    }
    try {
        if (s.ErrHook) s.ErrHook();
        if (s.ReportOn) (void)AppendToFile(s.report_path, FormatReport(code, address, LocalNow()));
    } catch (...) {
    }
    if (code == kStackOverflow) std::fputc('\a', stdout);
    // _Exit flushes no stream, so buffered output is written here first.
    std::fflush(nullptr);
    RestoreTerminal();  // no destructor runs on this way out
    std::_Exit(s.FaultExitCode);
}

void Terminate(int code) {
    // A non-zero code marks the end as planned, so OnFatalError, if reached afterwards, leaves
    // without a report; std::exit still runs static destructors and atexit handlers.
    ErrorReport().PlannedEnd = code != 0;
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace mrv
