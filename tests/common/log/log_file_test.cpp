/*
 * Tests the plain-text log: date and time formatting, lines that are appended only while the log
 * is open, the dot-padded file head, and the debug file, which writes only after it is switched on
 * and opened. Each fixture test runs on temporary drives with the log pointed at C:\MRV.LOG, and
 * TearDown resets both the log and the debug state.
 */
#include "common/log/log_file.h"

#include "common/log/debug_file.h"
#include "common/log_text.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

TEST(LogText, DateAndTime) {
    // Only the date fields are used, and the year keeps two digits, so 2026 prints as 26.
    EXPECT_EQ(DateText({1995, 3, 1, 0, 0, 0}), "01 Mar 95");
    EXPECT_EQ(DateText({1994, 10, 5, 0, 0, 0}), "05 Okt 94");
    EXPECT_EQ(DateText({2026, 12, 16, 0, 0, 0}), "16 Dec 26");
    EXPECT_EQ(TimeText({1995, 3, 1, 9, 5, 3}), "09:05:03");
    EXPECT_EQ(TimeText({1995, 3, 1, 23, 59, 59}), "23:59:59");  // not rounded to even
}

class LogFile : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        // Log() returns shared state, so each test sets it afresh before writing and TearDown
        // clears it afterwards.
        Log() = LogState{"C:\\MRV.LOG", true};
    }
    void TearDown() override {
        Log() = LogState{};
        Debug() = DebugState{};
        TempDrives::TearDown();
    }
};

TEST_F(LogFile, LinesAppendAndNothingBeforeOpen) {
    Log().LogOpen = false;
    EXPECT_EQ(LogLine("lost"), 0);
    EXPECT_FALSE(host_exists("c/MRV.LOG"));
    Log().LogOpen = true;
    // LogText adds no line end, so "part " and "one" share a line. LogLine ends each line with CR
    // LF and passes high bytes through unchanged.
    LogText("part ");
    LogLine("one");
    LogLine("\xFE two");
    EXPECT_EQ(read_host("c/MRV.LOG"), "part one\r\n\xFE two\r\n");
    // A directory that does not exist makes the open fail, and LogLine hands back that error code.
    Log().path = "C:\\NODIR\\MRV.LOG";
    EXPECT_EQ(LogLine("x"), 3);  // the open's error; nothing stops
}

TEST_F(LogFile, FileHeadPadsAndCuts) {
    LogFileHead("FOO.ZIP", "");
    LogLine("Archive is bad");
    const std::string name60 = std::string(53, 'N') + ".ZIP" + "[x]";
    LogFileHead(name60.substr(0, 56), name60.substr(56));
    // Both heads fill 54 characters after the marker. FOO.ZIP is 7 characters plus 47 dots. The
    // 60-character name keeps only its last 50 characters, with two dots before them and two
    // after.
    EXPECT_EQ(read_host("c/MRV.LOG"), "  \x10 FOO.ZIP" + std::string(47, '.') + "Archive is bad\r\n" +
                                          "  \x10 .." + name60.substr(10) + "..");
}

TEST_F(LogFile, DebugFileHeadAndLines) {
    DebugLine("lost");  // not on yet
    Debug().DebugOn = true;
    // The expected text shows an opening line, then the arguments between "--- [ " and "]", then
    // the lines written after opening.
    OpenDebug("C:\\Morvante.deb", {"morvante", "/DEB", "FOO.ZIP"});
    DebugLine("CHKFILE");
    const std::string text = read_host("c/MORVANTE.DEB");
    // rfind from position 0 checks that the file starts with the opening line.
    EXPECT_EQ(text.rfind("--- Debug file opend : ", 0), 0u);
    EXPECT_NE(text.find("--- [ morvante /DEB FOO.ZIP  ]\r\nCHKFILE\r\n"), std::string::npos);
}

}  // namespace
}  // namespace mrv
