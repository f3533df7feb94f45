/*
 * Tests the upload database MV-UAC.DAT and the lookup of descriptions in FILES.BBS. KnownNameList
 * holds recorded names and hands each one out once. WRITEDAT appends fixed-width lines to
 * C:\UP\MV-UAC.DAT. GETDAT reads those lines into the known names, and CHKDAT and FILE_CHKDAT test
 * the run's ArcName and ArcExt against them. UPD_DDATE and MarkDatStale set the file's time, and
 * GetDesc fills BaseDesc from FILES.BBS.
 */
#include "checker/run/check_database.h"

#include "checker/run/file_driver.h"
#include "checker/run/run_state.h"
#include "base/dos_datetime.h"
#include "common/log/log_file.h"
#include "platform/dos_attributes.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

TEST(KnownNames, EachRecordingExcusesOneArchive) {
    KnownNameList names;
    names.AddName("foo.zip");
    names.AddName("FOO.ZIP");
    names.AddName("ABCDEFGH.ZIPX");  // held with at most 12 characters
    EXPECT_TRUE(names.TakeName("Foo.Zip"));
    EXPECT_TRUE(names.TakeName("FOO.ZIP"));
    EXPECT_FALSE(names.TakeName("FOO.ZIP"));
    EXPECT_TRUE(names.TakeName("ABCDEFGH.ZIP"));
    EXPECT_EQ(names.size(), 0u);
}

class CheckDatabase : public test::WithChecker<test::TempDrives> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        Checker().run.ArcDir = "C:\\UP\\";
        make_host_dir("c/up");
    }
};

TEST_F(CheckDatabase, WrittenLinesReadBackAndAttributes) {
    WRITEDAT("FOO.ZIP");
    WRITEDAT("ABCDEFGH.ZIP");
    Checker().run.SkipDatOnce = true;
    WRITEDAT("SKIPPED.ZIP");  // not written, and the flag is used up
    WRITEDAT("LAST.ARJ");
    const std::string text = read_host("c/up/MV-UAC.DAT");
    // Each line is 26 bytes: the name padded to 15, 9 more characters and CR LF. The second line
    // starts at 26 and the third at 52, and SKIPPED.ZIP left no line.
    ASSERT_EQ(text.size(), 3u * (15 + 9 + 2));
    EXPECT_EQ(text.substr(0, 15), "FOO.ZIP        ");
    EXPECT_EQ(text.substr(26, 15), "ABCDEFGH.ZIP   ");
    EXPECT_EQ(text.substr(52, 8), "LAST.ARJ");
    EXPECT_EQ(*fs().get_attributes("C:\\UP\\MV-UAC.DAT"), attr::kHidden);  // DatAttr 2 by default

    // The appended lines have no padding, one in lower case and one with a 13-character name, and
    // GETDAT still reads all five.
    write_host("c/up/MV-UAC.DAT", read_host("c/up/MV-UAC.DAT") + "lower.lzh\r\nNOBLANKNAME.Z\r\n");
    GETDAT();
    EXPECT_EQ(KnownNames().size(), 5u);
    Checker().run.ArcName = "LOWER";
    Checker().run.ArcExt = ".LZH";
    // The first check of LOWER.LZH matches the lower-case line and uses it up, so the second check
    // finds nothing left.
    EXPECT_FALSE(CHKDAT());
    EXPECT_TRUE(CHKDAT());  // used up
    Checker().run.ArcName = "NOBLANKN";
    Checker().run.ArcExt = ".AME";
    EXPECT_TRUE(FILE_CHKDAT());
}

TEST_F(CheckDatabase, FileDateFollowsTheDescriptionList) {
    WRITEDAT("FOO.ZIP");
    Checker().run.DescListTime = PackDosDateTime({2001, 2, 3, 4, 5, 0});
    UPD_DDATE();
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\MV-UAC.DAT")), (DosDateTime{2001, 2, 3, 4, 5, 0}));
    // 04:05:00 minus two seconds is 04:04:58, across the minute, and the hidden attribute survives
    // the time change.
    MarkDatStale();  // two seconds earlier, across the minute
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\MV-UAC.DAT")), (DosDateTime{2001, 2, 3, 4, 4, 58}));
    EXPECT_EQ(*fs().get_attributes("C:\\UP\\MV-UAC.DAT"), attr::kHidden);
}

TEST_F(CheckDatabase, DescriptionsFromTheList) {
    // Continuation lines start with blanks and '+'. A leading "[n]" counter and text up to the
    // first ']' are dropped, while an unclosed '[' stays, as the BAZ and QUX cases show.
    write_host("c/up/FILES.BBS",
               "OTHER.ZIP   Not this one\r\n"
               "FOO.ZIP     [12] A fine upload\r\n"
               "   +second line\r\n"
               " +third line\r\n"
               "NEXT.ZIP    done\r\n"
               "BAR.ZIP     no counter here\r\n"
               "BAZ.ZIP     done] early\r\n"
               "QUX.ZIP     [open only\r\n");
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"FOO", "A fine upload", "second line"},
        {"BAR", "no counter here", ""},
        {"BAZ", "early", ""},
        {"QUX", "[open only", ""},
        {"NONE", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Checker().run.ArcName = c.name;
        Checker().run.ArcExt = ".ZIP";
        GetDesc();
        EXPECT_EQ(Checker().run.BaseDesc[0], c.first);
        EXPECT_EQ(Checker().run.BaseDesc[1], c.second);
    }
    // FOO's third line lands in BaseDesc[2], and the slot after it stays empty.
    Checker().run.ArcName = "FOO";
    GetDesc();
    EXPECT_EQ(Checker().run.BaseDesc[2], "third line");
    EXPECT_EQ(Checker().run.BaseDesc[3], "");
}

}  // namespace
}  // namespace mrv
