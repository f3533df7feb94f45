#include "checker/services/check_database.h"

#include "checker/drivers/file_driver.h"
#include "checker/state/run_state.h"
#include <cstdio>

#include "base/dos_datetime.h"
#include "common/log/log_file.h"
#include "platform/dos_attributes.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// Names compare without regard to case, and each AddName allows one TakeName.
TEST(KnownNames, EachRecordingExcusesOneArchive) {
    KnownNameList names;
    names.AddName("foo.zip");
    names.AddName("FOO.ZIP");
    names.AddName("ABCDEFGH.ZIPX");  // held with at most 12 characters
    EXPECT_TRUE(names.TakeName("Foo.Zip"));
    EXPECT_TRUE(names.TakeName("FOO.ZIP"));
    // Both recordings of the name are taken, so the third attempt fails.
    EXPECT_FALSE(names.TakeName("FOO.ZIP"));
    // The recorded name was cut to "ABCDEFGH.ZIP", so this 12-character name matches.
    EXPECT_TRUE(names.TakeName("ABCDEFGH.ZIP"));
    EXPECT_EQ(names.size(), 0u);
}

class CheckDatabase : public test::WithChecker<test::TempDrives> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        Checker().run.upload.dir = "C:\\UP\\";
        make_host_dir("c/up");
    }
};

TEST_F(CheckDatabase, WrittenLinesReadBackAndAttributes) {
    WRITEDAT("FOO.ZIP");
    WRITEDAT("ABCDEFGH.ZIP");
    Checker().run.upload.skip_dat_once = true;
    WRITEDAT("SKIPPED.ZIP");  // not written, and the flag is used up
    WRITEDAT("LAST.ARJ");
    const std::string text = read_host("c/up/MV-UAC.DAT");
    // Each line is the name padded to 15, nine more characters and CR LF, 26 bytes; SKIPPED.ZIP
    // was not written, so there are three lines.
    ASSERT_EQ(text.size(), 3u * (15 + 9 + 2));
    EXPECT_EQ(text.substr(0, 15), "FOO.ZIP        ");
    EXPECT_EQ(text.substr(26, 15), "ABCDEFGH.ZIP   ");
    EXPECT_EQ(text.substr(52, 8), "LAST.ARJ");
    EXPECT_EQ(*fs().get_attributes("C:\\UP\\MV-UAC.DAT"), attr::kHidden);  // DatAttr 2 by default

    // Two lines that do not follow that layout: a lower-case name and a name with no blank after
    // it.
    write_host("c/up/MV-UAC.DAT", read_host("c/up/MV-UAC.DAT") + "lower.lzh\r\nNOBLANKNAME.Z\r\n");
    write_host("c/up/LOWER.LZH", "checked");
    MarkChecked("C:\\UP\\LOWER.LZH");
    EXPECT_FALSE(GETDAT());
    // The three written lines and the two appended ones.
    EXPECT_EQ(KnownNames().size(), 5u);
    Checker().run.upload.name = "LOWER";
    Checker().run.upload.ext = ".LZH";
    // LOWER.LZH is excused once; the second call finds its recording used up.
    EXPECT_FALSE(CHKDAT());
    EXPECT_TRUE(CHKDAT());  // used up
    Checker().run.upload.name = "NOBLANKN";
    Checker().run.upload.ext = ".AME";
    EXPECT_TRUE(FILE_CHKDAT());
}

TEST_F(CheckDatabase, AKnownNameExcusesOnlyTheFileCheckedUnderIt) {
    RunState& run = Checker().run;
    run.upload.name = "GAME";
    run.upload.ext = ".ZIP";
    // GETDAT reloads the list on each call, and CHKDAT returning false means the upload is
    // excused.
    const auto known_now = [&] {
        EXPECT_FALSE(GETDAT());
        return !CHKDAT();
    };
    write_host("c/up/GAME.ZIP", "the checked upload");
    WRITEDAT("GAME.ZIP");
    EXPECT_TRUE(known_now());
    // Changed in place (same inode), with its old time given back.
    const auto time = *fs().get_file_time("C:\\UP\\GAME.ZIP");
    write_host("c/up/GAME.ZIP", "the checked upl0ad, changed");
    ASSERT_TRUE(fs().set_file_time("C:\\UP\\GAME.ZIP", time));
    // A change of content stops the recording from excusing the file, even with the old time set
    // back.
    EXPECT_FALSE(known_now());
    // Checked again and recorded: marked anew, the list does not grow.
    const std::string dat = read_host("c/up/MV-UAC.DAT");
    WRITEDAT("GAME.ZIP");
    EXPECT_EQ(read_host("c/up/MV-UAC.DAT"), dat);
    EXPECT_TRUE(known_now());
    // Another file in its place, of the same size and time.
    write_host("c/up/GAME.ZIP", "the checked upload");
    WRITEDAT("GAME.ZIP");
    ASSERT_TRUE(known_now());
    ASSERT_EQ(std::rename(host("c/up/GAME.ZIP").c_str(), host("c/up/OLD.ZIP").c_str()), 0);
    write_host("c/up/GAME.ZIP", "the checked upload");
    ASSERT_TRUE(fs().set_file_time("C:\\UP\\GAME.ZIP", *fs().get_file_time("C:\\UP\\OLD.ZIP")));
    // The new file has the old content and time, yet is not excused: the recording belongs to the
    // file itself, not to its name, size or time.
    EXPECT_FALSE(known_now());
    // Recorded by a DOS node, which marks nothing: checked once more here.
    write_host("c/up/MV-UAC.DAT", "DOSNODE.ZIP    01 Jan 95\r\n");
    write_host("c/up/DOSNODE.ZIP", "from DOS");
    run.upload.name = "DOSNODE";
    EXPECT_FALSE(known_now());
}

TEST_F(CheckDatabase, FileDateFollowsTheDescriptionList) {
    WRITEDAT("FOO.ZIP");
    Checker().run.DescListTime = PackDosDateTime({2001, 2, 3, 4, 5, 0});
    UPD_DDATE();
    // UPD_DDATE gives the record the description list's time.
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\MV-UAC.DAT")), (DosDateTime{2001, 2, 3, 4, 5, 0}));
    MarkDatStale();  // two seconds earlier, across the minute
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\MV-UAC.DAT")), (DosDateTime{2001, 2, 3, 4, 4, 58}));
    // Changing the time keeps the hidden attribute.
    EXPECT_EQ(*fs().get_attributes("C:\\UP\\MV-UAC.DAT"), attr::kHidden);
}

TEST_F(CheckDatabase, DescriptionsFromTheList) {
    // Continuation lines start with '+' after any number of blanks, and a leading "[12] " counter
    // is dropped.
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
        Checker().run.upload.name = c.name;
        Checker().run.upload.ext = ".ZIP";
        EXPECT_FALSE(GetDesc());
        // BAZ shows that text up to "] " is dropped even without "[", and QUX that a "[" with no
        // "]" is kept.
        EXPECT_EQ(Checker().run.upload.base_desc[0], c.first);
        EXPECT_EQ(Checker().run.upload.base_desc[1], c.second);
    }
    // The table checks only two lines, so FOO is read again for the third and fourth.
    Checker().run.upload.name = "FOO";
    EXPECT_FALSE(GetDesc());
    EXPECT_EQ(Checker().run.upload.base_desc[2], "third line");
    EXPECT_EQ(Checker().run.upload.base_desc[3], "");
}

}  // namespace
}  // namespace mrv
