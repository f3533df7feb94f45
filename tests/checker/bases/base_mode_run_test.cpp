// "/BASE" through the real morvante, on boards whose areas keep FILES.BBS
// lists: SuperBBS (FLSEARCH.BBS) and RemoteAccess 1.11 (FILES.RA). The
// boards' records are written here from their layouts.
#include "config/cfg_record.h"
#include "platform/host_clock.h"
#include "tests/support/board_records.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

// Each test writes the checker's config and a board's files under the host tree, runs the program
// once or more, and reads the node log. C: in the board's paths is the host directory c, as the
// paths given to fs() and to read_host show side by side.
class BaseMode : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        // c/work is the directory the program runs in (see run). c/src/readme.txt is the default
        // member that the zip and arj helpers pack.
        make_host_dir("c/work");
        write_host("c/src/readme.txt", "hello\n");
    }
    enum class Scanner { Installed, Missing };
    // Each call starts from defaults(), so it replaces any config written before it.
    // Scanner::Missing points the scanner at a path with nothing behind it, so a scan cannot
    // start.
    void config(std::uint8_t base_mode, Scanner scanner = Scanner::Installed) {
        CfgRecord cfg = defaults();
        cfg.BaseMode = base_mode;
        if (scanner == Scanner::Missing) cfg.ScannerPath = "C:\\NOPE\\SCAN.EXE";
        write_config(cfg);
    }
    void zip(const std::string& rel) {
        // The parent directory is made first, so rel must hold a '/'.
        make_host_dir(rel.substr(0, rel.rfind('/')));
        CheckerBoard::zip(rel, {"readme.txt"});
    }
    void arj(const std::string& rel, const std::vector<std::string>& members = {"readme.txt"}) {
        make_host_dir(rel.substr(0, rel.rfind('/')));
        CheckerBoard::arj(rel, members);
    }
    // A base-mode run, with the board variables given (the others empty).
    test::ProgramRun run(std::map<std::string, std::string> board_vars) {
        // try_emplace adds SBBS and RA only where the test gave none. A given value therefore
        // wins, and both variables reach board_env, empty unless given.
        board_vars.try_emplace("SBBS", "");
        board_vars.try_emplace("RA", "");
        return run_morvante({"/BASE", "/N:1"}, board_env(Drives::CAndD, board_vars), "c/work");
    }
    std::string log() { return read_host("c/mrv/MRVHK001.LOG"); }
    // Removing the log lets log() show only the next run's lines. A log that is not there is no
    // error here.
    void forget_log() { std::remove(host("c/mrv/MRVHK001.LOG").c_str()); }
};

// Three areas of a SuperBBS board (a new ARJ, a new ZIP, an area checked
// before), an unused record, and an area whose directory is gone.
class SuperBbsBoard : public BaseMode {
protected:
    void SetUp() override {
        BaseMode::SetUp();
        config(8);
        // The records are areas 1 to 5 in order. Area 1's path has no drive and no root, and the
        // test finds it under C:\SBBS. Area 4 is rooted without a drive and ends in a backslash.
        // Area 5 names a directory that is never made, and record 2 is blank.
        write_host("c/sbbs/FLSEARCH.BBS", test::FlSearchBytes("Archive uploads", "FILES\\ARJ") +
                                              test::FlSearchBytes("", "") +
                                              test::FlSearchBytes("Zip uploads", "C:\\FILES\\ZIP") +
                                              test::FlSearchBytes("Old files", "\\FILES\\OLD\\") +
                                              test::FlSearchBytes("Gone", "C:\\FILES\\GONE"));
        // Every record is selected, the blank one too, so passing over record 2 is left to the
        // program.
        write_host("c/mrv/MORVANTE.ARE", test::AreaFileBytes({true, true, true, true, true}));

        arj("c/sbbs/files/arj/NEW.ARJ");
        // The entry carries a bracketed count and a continuation line starting with ' +'. After
        // conversion only the name may change.
        write_host("c/sbbs/files/arj/FILES.BBS", "NEW.ARJ      [2] Das neue ARJ\r\n +zweite Zeile\r\n");

        zip("c/files/zip/new.zip");
        zip("c/files/zip/-T.ZIP");
        zip("c/files/OUTSIDE.ZIP");
        // There are four kinds of entry: a file whose case differs from the list (new.zip on
        // disk), one listed but absent, a name starting with '-', and one that reaches out of the
        // area with '..\'.
        write_host("c/files/zip/FILES.BBS",
                   "NEW.ZIP      Das neue ZIP\r\n"
                   "MISSING.ZIP  not on disk\r\n"
                   "-T.ZIP       named like an option\r\n"
                   "..\\OUTSIDE.ZIP a name that leaves the area\r\n");

        zip("c/files/old/OLD.ZIP");
        write_host("c/files/old/FILES.BBS", "OLD.ZIP      old one\r\n");
        // The record already holds OLD.ZIP. The list and the record get the same time below, so
        // the list is not newer and the area should be passed over.
        write_host("c/files/old/MV-UAC.DAT", "OLD.ZIP        01 Jan 25\r\n");
        ASSERT_TRUE(fs().set_file_time("C:\\FILES\\OLD\\FILES.BBS", 0x5A210000));
        ASSERT_TRUE(fs().set_file_time("C:\\FILES\\OLD\\MV-UAC.DAT", 0x5A210000));
    }
    // Only SBBS is set; RA stays empty.
    test::ProgramRun run() { return BaseMode::run({{"SBBS", "C:\\SBBS"}}); }
};

TEST_F(SuperBbsBoard, NewArchivesAreCheckedConvertedAndListed) {
    // Read before the run, to show that the file reached through '..\' is left as it was.
    const std::string outside = read_host("c/files/OUTSIDE.ZIP");
    const auto r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(host_exists("c/sbbs/files/arj/NEW.ARJ"));
    EXPECT_TRUE(host_exists("c/sbbs/files/arj/NEW.ZIP"));
    // Only the file name changed; the bracket count, the description and the continuation survive
    // byte for byte.
    EXPECT_EQ(read_host("c/sbbs/files/arj/FILES.BBS"), "NEW.ZIP      [2] Das neue ARJ\r\n +zweite Zeile\r\n");
    // A record starts with the name padded with blanks to 15 characters, as OLD.ZIP's record in
    // SetUp shows.
    EXPECT_EQ(read_host("c/sbbs/files/arj/MV-UAC.DAT").substr(0, 15), "NEW.ZIP        ");
    EXPECT_EQ(*fs().get_attributes("C:\\SBBS\\FILES\\ARJ\\MV-UAC.DAT"), 0x02);  // hidden, as configured

    const std::string dat = read_host("c/files/zip/MV-UAC.DAT");
    EXPECT_NE(dat.find("NEW.ZIP"), std::string::npos);
    EXPECT_NE(dat.find("-T.ZIP"), std::string::npos);
    // Neither the absent file nor the one outside the area gets a record.
    EXPECT_EQ(dat.find("MISSING"), std::string::npos);
    EXPECT_EQ(dat.find("OUTSIDE"), std::string::npos);
    EXPECT_EQ(read_host("c/files/OUTSIDE.ZIP"), outside);
    EXPECT_EQ(read_host("c/files/old/MV-UAC.DAT"), "OLD.ZIP        01 Jan 25\r\n");

    const std::string text = log();
    EXPECT_NE(text.find("Initiated in SBBS-Mode"), std::string::npos);
    // Areas are logged in list order, each as '- ' and its name, and each file follows a \x10
    // mark. The blank record 2 leaves nothing between area 1 and area 3.
    EXPECT_NE(text.find("- Archive uploads\r\n  \x10 NEW.ARJ" + std::string(47, '.') + "No problems detected\r\n"
                        "    \x10 Converted to : " + std::string(50, '.') + "NEW.ZIP\r\n"
                        "- Zip uploads\r\n  \x10 NEW.ZIP"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  \x10 -T.ZIP"), std::string::npos) << text;
    EXPECT_EQ(text.find("Old files"), std::string::npos) << text;
    // The missing path is shown with a trailing backslash added. The area number counts the blank
    // record, so C:\FILES\GONE is area 5.
    EXPECT_NE(text.find("- Gone\r\n  \xFE Path not found : C:\\FILES\\GONE\\\r\n    (area 5)\r\n"), std::string::npos) << text;
    // The three are NEW.ARJ, NEW.ZIP and -T.ZIP. OLD.ZIP lies in a skipped area, and MISSING.ZIP
    // and OUTSIDE.ZIP are not counted.
    EXPECT_NE(text.find("\xFE 3 Files found and processed."), std::string::npos) << text;
    // Without a terminal, standard output has a line per checked upload.
    EXPECT_NE(r.output.find(host("c/sbbs/files/arj/NEW.ARJ") + ": No problems detected -> " +
                            host("c/sbbs/files/arj/NEW.ZIP")),
              std::string::npos)
        << r.output;
}

TEST_F(SuperBbsBoard, ASecondRunTouchesNothing) {
    ASSERT_EQ(run().exit_code, 0);
    // The date unit of the lists rewritten by the first run passes.
    test::WaitPastDateUnit(NowPacked());
    // These are the converted archive, the fresh ZIP and each FILES.BBS the runs could touch;
    // their times must not move.
    const char* const files[] = {"C:\\SBBS\\FILES\\ARJ\\NEW.ZIP", "C:\\SBBS\\FILES\\ARJ\\FILES.BBS",
                                 "C:\\FILES\\ZIP\\NEW.ZIP", "C:\\FILES\\ZIP\\FILES.BBS", "C:\\FILES\\OLD\\FILES.BBS"};
    std::vector<std::uint32_t> before;
    for (const char* f : files) before.push_back(time_of(f));
    const std::string arj_list = read_host("c/sbbs/files/arj/FILES.BBS");

    // The second run reads again the lists the first one changed, and finds
    // their archives recorded.
    forget_log();
    ASSERT_EQ(run().exit_code, 0);
    // Nothing is new, because every archive of the rewritten lists is already in its area's
    // MV-UAC.DAT.
    EXPECT_NE(log().find("\xFE 0 Files found and processed."), std::string::npos) << log();
    for (std::size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(time_of(files[i]), before[i]) << files[i];
    EXPECT_EQ(read_host("c/sbbs/files/arj/FILES.BBS"), arj_list);

    // The third finds every list as it left it and reads none.
    const std::uint32_t dat_arj = time_of("C:\\SBBS\\FILES\\ARJ\\MV-UAC.DAT");
    const std::uint32_t dat_zip = time_of("C:\\FILES\\ZIP\\MV-UAC.DAT");
    forget_log();
    ASSERT_EQ(run().exit_code, 0);
    const std::string text = log();
    // No area header means the area was passed over before its list was read.
    EXPECT_EQ(text.find("- Archive uploads"), std::string::npos) << text;
    EXPECT_EQ(text.find("- Zip uploads"), std::string::npos) << text;
    EXPECT_EQ(time_of("C:\\SBBS\\FILES\\ARJ\\MV-UAC.DAT"), dat_arj);
    EXPECT_EQ(time_of("C:\\FILES\\ZIP\\MV-UAC.DAT"), dat_zip);
}

TEST_F(SuperBbsBoard, ADamagedAreaListChecksWhatCanBeRead) {
    const std::string whole = read_host("c/sbbs/FLSEARCH.BBS");
    write_host("c/sbbs/FLSEARCH.BBS", whole.substr(0, 253 + 100));  // area 2 cut short
    const auto r = run();
    // Exit code 3 marks a run that ended with something not checked. The cut record stops the
    // reading of FLSEARCH.BBS there, so area 1 is checked and area 3 is not.
    EXPECT_EQ(r.exit_code, 3) << r.output;
    const std::string text = log();
    EXPECT_NE(text.find("! FLSEARCH.BBS : record of area 2 cut short, area not checked\r\n"), std::string::npos) << text;
    EXPECT_TRUE(host_exists("c/sbbs/files/arj/NEW.ZIP"));  // area 1 was checked
    EXPECT_FALSE(host_exists("c/files/zip/MV-UAC.DAT"));   // area 3 was never reached
}

TEST_F(SuperBbsBoard, WithoutTheBoardNothingIsChecked) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        int code;
        const char* logged;
    };
    // A missing variable gives code 1, and a board directory without its list gives 2. C:\FILES
    // exists but holds no FLSEARCH.BBS.
    const Case cases[] = {
        {"no SBBS variable", {}, 1, "! Couldn't find ENV Variable SBBS !"},
        {"no FLSEARCH.BBS", {{"SBBS", "C:\\FILES"}}, 2, "! Couldn't find FLSEARCH.BBS !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forget_log();
        EXPECT_EQ(BaseMode::run(c.env).exit_code, c.code);
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        // In each case the upload of area 1 stays unconverted.
        EXPECT_TRUE(host_exists("c/sbbs/files/arj/NEW.ARJ"));
    }
}

// A run that looks at no area at all says so: without the area file, or
// with one that selects only an unused record.
TEST_F(SuperBbsBoard, NoSelectedAreaIsNotChecked) {
    const char* const text = "! No area of FLSEARCH.BBS is selected in MORVANTE.ARE: not checked.";
    for (const bool with_file : {false, true}) {
        SCOPED_TRACE(with_file ? "selects the unused record" : "no area file");
        // The file is removed on each pass. The first pass then has no area file, and the second
        // writes one that selects only record 2, the blank one.
        std::remove(host("c/mrv/MORVANTE.ARE").c_str());
        if (with_file) write_host("c/mrv/MORVANTE.ARE", test::AreaFileBytes({false, true}));
        forget_log();
        const auto r = run();
        EXPECT_EQ(r.exit_code, 3);
        // The message goes to standard output, and to the log ending in CRLF.
        EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
        EXPECT_NE(log().find(std::string(text) + "\r\n"), std::string::npos) << log();
        EXPECT_TRUE(host_exists("c/sbbs/files/arj/NEW.ARJ"));
    }
}

TEST_F(BaseMode, RemoteAccessAreasBySelection) {
    config(1);
    // The records are areas 1 to 4: one with an upload, a blank one, one left unselected, and one
    // whose directory has no FILES.BBS. The selection below picks areas 1 and 4.
    write_host("c/ra/FILES.RA", test::FilesRaBytes("Neue Uploads", "C:\\RA\\NEU") + test::FilesRaBytes("", "") +
                                    test::FilesRaBytes("Nicht gew\x84hlt", "C:\\RA\\AUS") +
                                    test::FilesRaBytes("Ohne Liste", "C:\\RA\\LEER"));
    write_host("c/mrv/MORVANTE.ARE", test::AreaFileBytes({true, false, false, true}));
    zip("c/ra/neu/NEU.ZIP");
    write_host("c/ra/neu/FILES.BBS", "NEU.ZIP      Neu\r\n");
    zip("c/ra/aus/AUS.ZIP");
    write_host("c/ra/aus/FILES.BBS", "AUS.ZIP      not selected\r\n");
    // The directory exists but holds no list, so area 4 is logged as having no FILES.BBS rather
    // than as a missing path.
    make_host_dir("c/ra/leer");
    // The board directory may be given as the host directory.
    const auto r = run({{"RA", host("c/ra")}});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string text = log();
    EXPECT_NE(text.find("Initiated in RA1-Mode"), std::string::npos);
    EXPECT_NE(text.find("- Neue Uploads\r\n  \x10 NEU.ZIP"), std::string::npos) << text;
    EXPECT_EQ(text.find("AUS.ZIP"), std::string::npos) << text;
    EXPECT_FALSE(host_exists("c/ra/aus/MV-UAC.DAT"));
    EXPECT_NE(text.find("- Ohne Liste\r\n  \xFE No FILES.BBS.\r\n    (area 4)\r\n"), std::string::npos) << text;
    // Only NEU.ZIP counts, since AUS.ZIP sits in an unselected area.
    EXPECT_NE(text.find("\xFE 1 Files found and processed."), std::string::npos) << text;

    forget_log();
    // A board directory without FILES.RA gives code 1 here, where SuperBBS without FLSEARCH.BBS
    // gave 2.
    EXPECT_EQ(run({{"RA", "C:\\NONE"}}).exit_code, 1);
    EXPECT_NE(log().find("! Couldn't find FILES.RA !"), std::string::npos) << log();
}

TEST_F(BaseMode, AnUploadNotCheckedIsTriedAgainNextRun) {
    // An upload holding a program needs the scan, and the scanner is
    // missing: the upload cannot be checked, stays as it is and is not
    // recorded.
    config(1, Scanner::Missing);
    write_host("c/ra/FILES.RA", test::FilesRaBytes("Uploads", "C:\\RA\\UP"));
    write_host("c/mrv/MORVANTE.ARE", test::AreaFileBytes({true}));
    // The MZ start marks the member as a DOS program, so the archive needs the scanner.
    write_host("c/src/SETUP.EXE", "MZ a harmless program");
    arj("c/ra/up/NEW.ARJ", {"readme.txt", "SETUP.EXE"});
    write_host("c/ra/up/FILES.BBS", "NEW.ARJ      Neu\r\n");
    // The list changed after MV-UAC.DAT was written, both long ago: the
    // dates alone decide whether the area is read.
    write_host("c/ra/up/MV-UAC.DAT", "GONE.ZIP       01 Jan 25\r\n");
    // FILES.BBS gets the later of the two times, so the area is read although both files are old.
    ASSERT_TRUE(fs().set_file_time("C:\\RA\\UP\\MV-UAC.DAT", 0x5A210000));
    ASSERT_TRUE(fs().set_file_time("C:\\RA\\UP\\FILES.BBS", 0x5A220000));
    const std::string before = read_host("c/ra/up/NEW.ARJ");
    // Had the first pass recorded NEW.ARJ, the second would not try it again, so both passes must
    // end alike with code 3.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        forget_log();
        EXPECT_EQ(run({{"RA", "C:\\RA"}}).exit_code, 3);
        const std::string text = log();
        EXPECT_NE(text.find("- Uploads\r\n  \x10 NEW.ARJ"), std::string::npos) << text;
        EXPECT_NE(text.find("Not checked: scanner could not start"), std::string::npos) << text;
        EXPECT_EQ(read_host("c/ra/up/NEW.ARJ"), before);
        EXPECT_EQ(read_host("c/ra/up/FILES.BBS"), "NEW.ARJ      Neu\r\n");
        // MV-UAC.DAT never gains NEW.ARJ, which is what lets the next run try it again.
        EXPECT_EQ(read_host("c/ra/up/MV-UAC.DAT").find("NEW"), std::string::npos);
    }
}

TEST_F(BaseMode, BasesWithoutADriverSayNotChecked) {
    struct Case {
        std::uint8_t mode;
        const char* text;
    };
    // Mode 4 is the only case here.
    const Case cases[] = {
        {4, "! RAFM 1.20 (RAFM) is not available in this version: not checked."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        config(c.mode);
        forget_log();
        // Every board variable is set, so the message cannot come from a missing variable.
        const auto r = run({{"RA", "C:\\"}, {"EZY", "C:\\"}, {"WME", "C:\\"}, {"RAFM", "C:\\"}});
        EXPECT_EQ(r.exit_code, 3);
        EXPECT_NE(r.output.find(c.text), std::string::npos) << r.output;
        EXPECT_NE(log().find(std::string(c.text) + "\r\n"), std::string::npos) << log();
    }
}

}  // namespace
}  // namespace mrv
