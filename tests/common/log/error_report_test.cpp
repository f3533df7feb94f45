/*
 * Tests the error report. RunTimeErrorText maps runtime error codes to texts and falls back to
 * "Undefined Error"; FormatReport lays out the report block; SetErrFile derives the report path
 * from ErrPath or from the program's directory and name. The FatalEnd cases run each fatal path in
 * a death-test child. OnFatalError, SIGSEGV and a RunTimeError escaping a thread each write the
 * report to the .ERR file and exit with 0, or with the code set by SetFaultExitCode, while
 * Terminate writes nothing. Later reports are appended behind earlier ones.
 */
#include "common/log/error_report.h"

#include <csignal>
#include <thread>

#include "common/run_error.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

TEST(ErrorReport, TextsAndLines) {
    EXPECT_EQ(RunTimeErrorText(2), "File not found");
    EXPECT_EQ(RunTimeErrorText(8), "Memory too low for an Exec");  // the first entry wins
    EXPECT_EQ(RunTimeErrorText(214), "Collection overflow error");
    // Codes missing from the table, such as 7 and 216, fall back to "Undefined Error".
    EXPECT_EQ(RunTimeErrorText(7), "Undefined Error");
    EXPECT_EQ(RunTimeErrorText(216), "Undefined Error");

    ErrorReport().ErrTitle = "Morvante v.4.0";
    // The address splits into two 16-bit hex halves, 0x0012ABCD becoming 0012:ABCD, and the year
    // shows as two digits, 1995 as 95.
    EXPECT_EQ(FormatReport(2, 0x0012ABCD, {1995, 10, 5, 9, 5, 3}),
              "Programname   : Morvante v.4.0\r\n"
              "Runtime-Error : 2 (File not found)\r\n"
              "Address       : 0012:ABCD\r\n"
              "Time/Date     : 09:05:03 05 Okt 95\r\n"
              "\r\n");
    ErrorReport().ErrTitle.clear();
    // With no title the Programname line is left out, so the Runtime-Error line opens the report,
    // and 999 still gets the fallback text.
    EXPECT_EQ(FormatReport(999, 0, {1995, 1, 1, 0, 0, 0}).rfind("Runtime-Error : 999 (Undefined Error)\r\n", 0), 0u);
}

using ErrorReportFile = test::TempDrives;

TEST_F(ErrorReportFile, NamesFollowTheLogFile) {
    make_host_dir("c/mrv");
    struct Case {
        const char* err_path;
        const char* report;
    };
    // An empty ErrPath falls back to the program directory and name; a path ending in a backslash
    // is a directory that takes the program name; any other path has its extension replaced by
    // .ERR.
    const Case cases[] = {
        {"", "C:\\MRV\\MORVANTE.ERR"},
        {"D:\\LOGS\\NODE1.LOG", "D:\\LOGS\\NODE1.ERR"},
        {"D:\\LOGS\\", "D:\\LOGS\\MORVANTE.ERR"},
        {"D:\\LOGS", "D:\\LOGS.ERR"},  // a name without extension is a file name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err_path);
        // Reset the whole state so a report_path from the previous case cannot carry over.
        ErrorReport() = ErrorReportState{};
        ErrorReport().program_dir = "C:\\MRV\\";
        ErrorReport().program_name = "MORVANTE";
        ErrorReport().ErrPath = c.err_path;
        SetErrFile();
        EXPECT_EQ(ErrorReport().report_path, c.report);
    }
}

// The fatal paths end the process: each runs in a death test's child.
class FatalEnd : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this fixture's files
    }
    void arm() {
        make_host_dir("c/mrv");
        // This sets the program directory and name, so the report is written to
        // C:\MRV\MORVANTE.ERR.
        InitErrorReport("C:\\MRV\\", "MORVANTE");
        ErrorReport().ErrTitle = "Morvante v.4.0";
        ErrorReport().ReportOn = true;
    }
};

TEST_F(FatalEnd, FaultWritesReportAndEndsWithZero) {
    // arm() runs inside the child, so each child sets up its own report state, and the parent
    // reads the file afterwards.
    EXPECT_EXIT((arm(), OnFatalError(103, 0x10)), ::testing::ExitedWithCode(0), "");
    const std::string report = read_host("c/mrv/MORVANTE.ERR");
    // An address of 0x10 prints as 0000:0010.
    EXPECT_NE(report.find("Runtime-Error : 103 (File not open)\r\nAddress       : 0000:0010\r\n"), std::string::npos);
}

TEST_F(FatalEnd, PlannedEndWritesNone) {
    EXPECT_EXIT((arm(), Terminate(1)), ::testing::ExitedWithCode(1), "");
    // Terminate is a planned end: it exits with its own code and writes no report.
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.ERR"));
}

TEST_F(FatalEnd, SegmentationFaultIsReported) {
    EXPECT_EXIT((arm(), std::raise(SIGSEGV)), ::testing::ExitedWithCode(0), "");
    // A segmentation fault is reported as runtime error 204.
    EXPECT_NE(read_host("c/mrv/MORVANTE.ERR").find("Runtime-Error : 204 (Invalid pointer operation)"),
              std::string::npos);
}

TEST_F(FatalEnd, AProgramMayEndFaultsWithItsOwnCode) {
    // The checker ends every fault with 3 ("not checked"), signals included,
    // and notes the fault in its log first.
    auto arm_with_code = [this] {
        arm();
        SetFaultExitCode(3);
        // The hook receives the error code before the exit, as the file it writes shows.
        ErrorReport().LogHook = [this](std::uint16_t code) { write_host("c/mrv/NOTED", std::to_string(code)); };
    };
    EXPECT_EXIT((arm_with_code(), OnFatalError(103, 0)), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read_host("c/mrv/NOTED"), "103");
    EXPECT_EXIT((arm_with_code(), std::raise(SIGSEGV)), ::testing::ExitedWithCode(3), "");
    // A signal also takes exit code 3 and still writes the report.
    EXPECT_NE(read_host("c/mrv/MORVANTE.ERR").find("Runtime-Error : 204"), std::string::npos);
}

TEST_F(FatalEnd, EscapingRunTimeErrorIsReportedAndReportsAppend) {
    auto escape = [this] {
        arm();
        std::thread([] { RaiseRunTimeError(5, "test"); }).join();  // no catch anywhere on that thread
    };
    EXPECT_EXIT(escape(), ::testing::ExitedWithCode(0), "");
    // A second child writes to the same file, so both reports must be present.
    EXPECT_EXIT(escape(), ::testing::ExitedWithCode(0), "");
    const std::string report = read_host("c/mrv/MORVANTE.ERR");
    const auto first = report.find("Runtime-Error : 5 (File access denied)");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(report.find("Runtime-Error : 5 (File access denied)", first + 1), std::string::npos);
    // The file still begins with the first report's header, so the second report was added behind
    // it.
    EXPECT_EQ(report.rfind("Programname   : Morvante v.4.0\r\n", 0), 0u);
}

}  // namespace
}  // namespace mrv
