// The unwanted-file steps on a work tree: the per-node list from the
// sysop's, the search by CRC and size, the removal by name and the insert
// (through the real packers in content_run_test.cpp).
#include <sys/stat.h>

#include "checker/archive/crc_search.h"
#include "checker/archive/insert_file.h"
#include "checker/archive/unwanted_files.h"
#include "checker/archive/unwanted_list.h"
#include "checker/state/run_state.h"
#include "config/packer_table.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// Runs on the node with suffix 001, so the work list is C:\MRV\MRVHK001.UNW. The ZIP row is the
// conversion packer, and d/work is the tree being checked.
class Unwanted : public test::WithChecker<test::TempDrives> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        ConfigState& config = Checker().config;
        config.HomeDir = "C:\\MRV\\";
        config.cfg.UnwantedList = "C:\\MRV\\UNWANTED.LST";
        config.cfg.RemoveUnwanted = 1;
        config.cfg.RemoveUnwantedCrc = 1;
        config.CvtPack = config.packers.rows[2];  // ZIP
        Checker().run.NodeSuffix = "001";
        make_host_dir("d/work");
    }
    std::string work_list() { return read_host("c/mrv/MRVHK001.UNW"); }
};

TEST_F(Unwanted, TheWorkListTakesTheNamesOfTheSysopsList) {
    write_host("c/mrv/UNWANTED.LST", "BBSLIST.TXT  two blanks, then a remark\r\n\r\n ADS.TXT\r\n*.BBS\nADVERT?.NFO");
    // CU2tmp copies the first word of each line into the work list with CR LF ends. The remark
    // after the blanks goes, a line starting with a blank becomes empty, and LF ends and the
    // unended last line get CR LF.
    CU2tmp();
    EXPECT_EQ(work_list(), "BBSLIST.TXT\r\n\r\n\r\n*.BBS\r\nADVERT?.NFO\r\n");
    write_host("c/mrv/UNWANTED.LST", "");
    CU2tmp();
    // An empty list still gives one empty line.
    EXPECT_EQ(work_list(), "\r\n");  // an empty list gives one empty line
    // No list configured, or the list missing: the work list stays.
    Checker().config.cfg.UnwantedList = "";
    // No list configured, or one that is missing, leaves the last work list untouched.
    CU2tmp();
    Checker().config.cfg.UnwantedList = "C:\\MRV\\NONE.LST";
    CU2tmp();
    EXPECT_EQ(work_list(), "\r\n");
}

TEST_F(Unwanted, FilesAreFoundByCrcOnlyWhereTheSizeIsListed) {
    // "hello\n" is 6 bytes with the CRC-32 363A3020.
    write_host("d/work/PROMO.TXT", "hello\n");
    write_host("d/work/SUB/DEEP.TXT", "hello\n");
    write_host("d/work/SAME.TXT", "hallo\n");  // same size, other CRC
    write_host("c/mrv/MORVANTE.CRC", "");
    auto& crcs = Checker().config.UnwantedCrcs;
    // Only the lowercase entry pairs this CRC with size 6, so case in the hex is ignored and both
    // CRC and size must match. SAME.TXT has the size but another CRC, and names are written
    // without their directory.
    crcs = {{ShortStr<8>("00000000"), 6}, {ShortStr<8>("12345678"), 6}, {ShortStr<8>("363a3020"), 6},
            {ShortStr<8>("363A3020"), 7}};
    EXPECT_EQ(CrcText(0x363A3020), "363A3020");
    EXPECT_EQ(SearchCRC(Checker().run.upload, "D:\\WORK\\"), 0);
    EXPECT_EQ(work_list(), "PROMO.TXT\r\nDEEP.TXT\r\n");

    // Nothing for a bad archive, or without MORVANTE.CRC.
    std::remove(host("c/mrv/MRVHK001.UNW").c_str());
    // A bad verdict or a missing MORVANTE.CRC means no search runs and no work list is written;
    // the verdict is cleared between the two tries.
    Checker().run.upload.verdict.judge_bad();
    SearchCRC(Checker().run.upload, "D:\\WORK\\");
    Checker().run.upload.verdict.clear_bad();
    std::remove(host("c/mrv/MORVANTE.CRC").c_str());
    SearchCRC(Checker().run.upload, "D:\\WORK\\");
    EXPECT_FALSE(host_exists("c/mrv/MRVHK001.UNW"));
}

TEST_F(Unwanted, NamesFoundByCrcGrowTheSysopsListOnce) {
    ConfigState& config = Checker().config;
    config.cfg.AddCrcNames = 1;
    // The sysop's list has no line end after its last line, so one is added before PROMO.TXT.
    // Names already in either list are not added again.
    write_host("c/mrv/UNWANTED.LST", "BBSLIST.TXT");  // no line end after its last line
    CU2tmp();
    ADD2UNW("PROMO.TXT");
    ADD2UNW("PROMO.TXT");
    ADD2UNW("BBSLIST.TXT");
    EXPECT_EQ(work_list(), "BBSLIST.TXT\r\nPROMO.TXT\r\n");
    EXPECT_EQ(read_host("c/mrv/UNWANTED.LST"), "BBSLIST.TXT\r\nPROMO.TXT\r\n");
    // A list that cannot be appended to: AddCrcNames is off for the run.
    chmod(host("c/mrv/UNWANTED.LST").c_str(), 0444);
    ADD2UNW("OTHER.TXT");
    EXPECT_EQ(config.cfg.AddCrcNames, 0);
    EXPECT_EQ(work_list(), "BBSLIST.TXT\r\nPROMO.TXT\r\nOTHER.TXT\r\n");
    // Without RemoveUnwantedCrc nothing is recorded.
    config.cfg.RemoveUnwantedCrc = 0;
    ADD2UNW("LAST.TXT");
    EXPECT_EQ(work_list().find("LAST.TXT"), std::string::npos);
}

TEST_F(Unwanted, NamesGoFromTheWholeTreeWhateverTheirHostSpelling) {
    write_host("d/work/bbslist.txt", "x");
    write_host("d/work/README.TXT", "x");
    write_host("d/work/Sub Dir/BbsList.Txt", "x");
    write_host("d/work/Sub Dir/KEEP.TXT", "x");
    write_host("d/work/FILES.BBS", "x");
    write_host("d/work/ADS/ONE.TXT", "x");
    write_host("d/OUTSIDE.TXT", "x");
    chmod(host("d/work/FILES.BBS").c_str(), 0444);
    // Names are matched without regard to case in every subdirectory, and *.BBS acts as a
    // wildcard. A directory's name removes it with its content, read-only files go too, and
    // entries with a path or drive never reach outside the tree.
    write_host("c/mrv/MRVHK001.UNW", "BBSLIST.TXT\r\n*.BBS\r\nADS\r\n..\\OUTSIDE.TXT\r\nD:\\OUTSIDE.TXT\r\n\r\n");
    CheckState c;
    // An ARJ row with old_ext .ARJ means the archive is being converted to ZIP.
    c.Pk = Checker().config.packers.rows[1];  // ARJ, converted to ZIP
    Checker().run.upload.old_ext = ".ARJ";
    KILLINDIR(Checker().run.upload, "D:\\WORK\\", c);
    EXPECT_FALSE(host_exists("d/work/bbslist.txt"));
    EXPECT_FALSE(host_exists("d/work/Sub Dir/BbsList.Txt"));
    EXPECT_FALSE(host_exists("d/work/FILES.BBS"));  // read-only as well
    EXPECT_FALSE(host_exists("d/work/ADS"));
    EXPECT_TRUE(host_exists("d/work/README.TXT"));
    EXPECT_TRUE(host_exists("d/work/Sub Dir/KEEP.TXT"));
    EXPECT_TRUE(host_exists("d/OUTSIDE.TXT"));  // a path is no name: nothing outside the tree
    EXPECT_TRUE(c.UnwDone);
}

TEST_F(Unwanted, ThePackerDeletesOnceMoreOnlyWhatWasFoundInAnArchiveNotPackedAnew) {
    const struct {
        const char* name;
        const char* old_ext;
        std::uint8_t repack;
        bool secured;
        bool unwanted_there;
        bool done;
    } cases[] = {
        {"converted", ".ARJ", 0, false, true, true},
        {"target format, found", ".ZIP", 0, false, true, false},
        {"target format, nothing found", ".ZIP", 0, false, false, true},
        {"target format, always repacked", ".ZIP", 2, false, true, true},
        {"target format, repacked when sealed", ".ZIP", 1, true, true, true},
        {"target format, sealed but kept", ".zip", 1, false, true, false},
    };
    write_host("c/mrv/MRVHK001.UNW", "BBSLIST.TXT\r\n");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The file is removed from the tree whatever the case, so each run starts without it
        // unless the case puts it back.
        if (k.unwanted_there) write_host("d/work/BBSLIST.TXT", "x");
        CheckState c;
        c.Pk = Checker().config.packers.rows[2];
        c.Pk.Repack = k.repack;
        Checker().run.upload.old_ext = k.old_ext;
        Checker().run.upload.av_secured = k.secured;
        KILLINDIR(Checker().run.upload, "D:\\WORK\\", c);
        EXPECT_EQ(c.UnwDone, k.done);
        EXPECT_FALSE(host_exists("d/work/BBSLIST.TXT"));
    }
    // A bad archive is left alone.
    write_host("d/work/BBSLIST.TXT", "x");
    // A bad archive is left alone: the file stays and UnwDone stays false. The verdict stays bad
    // to the end of the test.
    Checker().run.upload.verdict.judge_bad();
    CheckState c;
    KILLINDIR(Checker().run.upload, "D:\\WORK\\", c);
    EXPECT_TRUE(host_exists("d/work/BBSLIST.TXT"));
    EXPECT_FALSE(c.UnwDone);
}

TEST_F(Unwanted, TheInsertGoesOnlyIntoAnArchivePackedAnew) {
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    config.cfg.AddInsert = 1;
    config.cfg.InsertFile = "C:\\MRV\\MYBOARD.NFO";
    write_host("c/mrv/MYBOARD.NFO", "Call us!\r\n");
    const struct {
        const char* name;
        const char* ext;  // ArcExt (and OldExt)
        std::uint8_t repack;
        bool secured, password, no_target;
        bool inserted;
    } cases[] = {
        {"converted", ".ARJ", 0, false, false, false, true},
        {"target format", ".ZIP", 0, false, false, false, false},
        {"target format, repacked", ".ZIP", 2, false, false, false, true},
        {"sealed and kept", ".ARJ", 0, true, false, false, false},
        {"password protected", ".ARJ", 0, false, true, false, false},
        {"no conversion packer", ".ARJ", 0, false, false, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The last case's copy is removed, so each case sees only its own insert.
        std::remove(host("d/work/MYBOARD.NFO").c_str());
        run.upload.ext = run.upload.old_ext = k.ext;
        run.upload.av_secured = k.secured;
        run.upload.password_protected = k.password;
        config.CvtPack = k.no_target ? PackerEntry{} : config.packers.rows[2];
        CheckState c;
        // c.Pk is the ZIP row for .ZIP cases and the ARJ row otherwise.
        c.Pk = config.packers.rows[std::string(k.ext) == ".ZIP" ? 2 : 1];
        c.Pk.Repack = k.repack;
        INSERTINDIR(Checker().run.upload, "D:\\WORK\\", c);
        EXPECT_EQ(host_exists("d/work/MYBOARD.NFO"), k.inserted);
        EXPECT_EQ(c.InsDone, k.inserted);
    }
    // An insert file that is not there: said so, and the archive goes on without it.
    config.cfg.InsertFile = "C:\\MRV\\NONE.NFO";
    run.upload.ext = run.upload.old_ext = ".ARJ";
    run.upload.av_secured = run.upload.password_protected = false;
    config.CvtPack = config.packers.rows[2];
    CheckState c;
    INSERTINDIR(Checker().run.upload, "D:\\WORK\\", c);
    EXPECT_TRUE(c.InsDone);
    EXPECT_NE(log().find("    ! Insert file C:\\MRV\\NONE.NFO not copied (DOS error 2)\r\n"), std::string::npos) << log();
}

}  // namespace
}  // namespace mrv
