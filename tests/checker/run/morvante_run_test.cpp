// The real morvante program, run as an upload processor would run it.
#include <regex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "config/cfg_record.h"
#include "config/packer_table.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

// Each test starts with c/src/readme.txt and c/up/foo.zip packed from it; the lower-case host name
// lets tests check that a DOS name such as FOO.ZIP still finds the file.
class Morvante : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/readme.txt", "hello\n");
        zip("c/up/foo.zip");
    }
    // Packs only readme.txt from c/src into the host-relative path rel, so every archive made here
    // holds the same single text file.
    void zip(const std::string& rel) { CheckerBoard::zip(rel, {"readme.txt"}); }
    // Maps drives C: and D: and merges extra_env into the board environment;
    // UnwritableLogAndMissingTempDrive needs D: for D:\MRV.LOG, and other tests pass MRV_LANG,
    // LANG or MRV_DRIVES this way.
    test::ProgramRun run(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra_env = {}) {
        return run_morvante(args, board_env(Drives::CAndD, extra_env));
    }
};

// Each of the four forms shows the usage and ends with 0, including "/?" placed after an archive
// name; the expected lines are German, so German is the language when MRV_LANG is not set.
TEST_F(Morvante, UsageWritesNoLog) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/?"}, {"-h"}, {"--help"}, {"FOO.ZIP", "/?"}}) {
        const auto r = run(args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_NE(r.output.find(" /N:<Nr>  : Node-Nummer für MultiNode-Boxen"), std::string::npos);
        EXPECT_NE(r.output.find(" <Archiv>        Nur für nicht-Base-Modes"), std::string::npos);
        EXPECT_NE(r.output.find("           64 = falscher Aufruf"), std::string::npos);
    }
    EXPECT_NE(run({"--version"}).output.find("MORVANTE 4.0"), std::string::npos);
    // Without a parameter the hook's file name came out empty: no usage, no 0.
    const auto r = run({});
    // 64 is the code that the usage itself lists for a wrong call ("64 = falscher Aufruf").
    EXPECT_EQ(r.exit_code, 64);
    EXPECT_EQ(r.output, "MORVANTE: no archive given (an empty file name from the upload hook?); morvante --help shows the usage\n");
    // No MORVANTE.LOG exists afterwards, so the empty call is refused before any logging starts.
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.LOG"));
}

// Node 10 names the log MRVHK00A.LOG, since 10 is A in hex; both runs append to it, and the second
// one, given the full host path, must log exactly the same block as the first one given FOO.ZIP.
TEST_F(Morvante, LogHeadAndSummaryByteForByte) {
    ASSERT_EQ(run({"FOO.ZIP", "/N:10"}).exit_code, 0);
    ASSERT_EQ(run({host("c/up/foo.zip"), "/N:10"}).exit_code, 0);
    const std::string log = read_host("c/mrv/MRVHK00A.LOG");
    const std::string date = R"(\d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Okt|Nov|Dec) \d\d)";
    const std::string time = R"(\d\d:\d\d:\d\d)";
    // One block per run: a rule of 78 underscores, a blank line, then lines marked \xFE for
    // session events and \x10 for the archive, whose name is padded with 47 dots before its
    // result.
    const std::string one_run = std::string(78, '_') + "\r\n\r\n\xFE " + date + " " + time +
                                " Initiated in OneFile-Mode\r\n"
                                "\xFE No FOSSIL installed.\r\n"  // COM port 1, no MRV_COM1
                                "  \x10 FOO.ZIP" + std::string(47, '.') + "No problems detected\r\n"
                                "\xFE 1 Files found and processed.\r\n"
                                "\xFE " + date + " " + time + " Completed the session.\r\n";
    // regex_match has to match the whole file, so any extra line or byte, such as a third block,
    // makes it fail.
    EXPECT_TRUE(std::regex_match(log, std::regex(one_run + one_run))) << log;
}

// The language changes the screens and the usage only: the log, the list
// and the standard output (the result line) of the same run are the same
// bytes in German and in English.
TEST_F(Morvante, LogAndListAreTheSameInEitherLanguage) {
    // Timestamps differ between the two runs, so they are replaced by "<clock>" before the logs
    // are compared byte for byte.
    const std::regex clock(R"(\d\d [A-Z][a-z][a-z] \d\d \d\d:\d\d:\d\d)");
    std::string log[2], list[2], output[2];
    for (int l = 0; l < 2; ++l) {
        const std::string lang = l == 0 ? "de" : "en";
        SCOPED_TRACE(lang);
        // The log, the archive and the list are rebuilt before each language, so each run starts
        // from the same files and each log holds that run alone.
        std::remove(host("c/mrv/MRVHK00A.LOG").c_str());
        std::remove(host("c/up/foo.zip").c_str());
        zip("c/up/foo.zip");
        write_host("c/up/FILES.BBS", "FOO.ZIP     The upload\r\nBAR.ZIP     Another\r\n");
        const auto r = run({"FOO.ZIP", "/N:10"}, {{"MRV_LANG", lang}});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        log[l] = std::regex_replace(read_host("c/mrv/MRVHK00A.LOG"), clock, "<clock>");
        list[l] = read_host("c/up/FILES.BBS");
        output[l] = r.output;
        EXPECT_NE(log[l].find("No problems detected"), std::string::npos) << log[l];
    }
    EXPECT_EQ(log[0], log[1]);
    EXPECT_EQ(list[0], list[1]);
    EXPECT_EQ(output[0], output[1]);
    // The usage does change.
    EXPECT_NE(run({"--help"}, {{"MRV_LANG", "en"}}).output.find(" /N:<no>  : node number, multi-node boards"),
              std::string::npos);
}

// "/C:nothere" is looked for as C:\MRV\NOTHERE.CFG, upper-cased and given .CFG; a missing file and
// one of 3884 NUL bytes both end with 2 before any log is written.
TEST_F(Morvante, ConfigurationErrorsEndWithTwo) {
    auto r = run({"FOO.ZIP", "/C:nothere"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("Couldn't find CFG-File: C:\\MRV\\NOTHERE.CFG"), std::string::npos);
    write_host("c/mrv/MORVANTE.CFG", std::string(3884, '\0'));
    r = run({"FOO.ZIP"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("Wrong Cfg-File-Format (or not this Version) !"), std::string::npos);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.LOG"));
}

// Bad values give a warning but do not stop the run: BaseMode 3 is not one of the listed flags,
// CvtPackIndex 21 lies past rows 0..20, and row 4's extension is lower case.
TEST_F(Morvante, ValuesNoEditorWritesAreNamedAtStartAndTheRunGoesOn) {
    CfgRecord cfg = CfgRecord::Defaults();
    cfg.BaseMode = 3;
    cfg.CvtPackIndex = 21;
    write_config(cfg);
    PackerTable packers = BuildDefaultPackers();
    packers.rows[4].Extension = "pak";
    write_host("c/mrv/MORVANTE.PKI", EncodePackerFile(packers));
    const auto r = run({"FOO.ZIP"});
    EXPECT_EQ(r.exit_code, 0);
    const std::string log = read_host("c/mrv/MORVANTE.LOG");
    for (const std::string line : {"! MORVANTE.CFG: BaseMode = 3: not one of 1, 2, 4, 8, 16, 32",
                                   "! MORVANTE.CFG: CvtPackIndex = 21: beyond the packer table (0..20)",
                                   "! MORVANTE.PKI: Row 4 Extension = \"pak\": not a DOS extension (1 to 3 upper-case characters)"}) {
        // Each warning must appear in the log as a whole line ending in CR LF, and also on the
        // standard output.
        EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;
        EXPECT_NE(r.output.find(line), std::string::npos) << line;
    }
    EXPECT_NE(log.find("FOO.ZIP"), std::string::npos);  // checked all the same
}

// C:\NODIR does not exist, so the log cannot be opened; the run ends with 2 and leaves foo.zip in
// place.
TEST_F(Morvante, UnwritableLogAndMissingTempDrive) {
    CfgRecord cfg = CfgRecord::Defaults();
    cfg.LogFile = "C:\\NODIR\\MRV.LOG";
    write_config(cfg);
    auto r = run({"FOO.ZIP"});
    EXPECT_EQ(r.exit_code, 2);  // nothing was checked: no code a hook reads as good
    EXPECT_NE(r.output.find("Error while doing log, please check CFG!"), std::string::npos);
    EXPECT_TRUE(host_exists("c/up/foo.zip"));

    // D: is mapped but Q: is not; the two words after /U make up the uploader's name, joined by
    // one space, and the missing temp drive is logged before a count of 0 files.
    cfg.LogFile = "D:\\MRV.LOG";
    cfg.TmpDrive = "Q:";
    write_config(cfg);
    r = run({"FOO.ZIP", "/U", "Hans", "Meier"});
    EXPECT_EQ(r.exit_code, 2);
    const std::string log = read_host("d/MRV.LOG");
    EXPECT_NE(log.find("\x10 Uploader: Hans Meier \r\n! Tmp-Drive Q not installed!\r\n\xFE 0 Files"), std::string::npos);
}

// BaseMode 8 in the configuration still gives OneFile-Mode when a host path is passed; only /BASE
// starts the SBBS run, which logs to MRVHK001.LOG for node 1 and ends with 1.
TEST_F(Morvante, BaseModeFromAnywhereButNotFromAHostPath) {
    make_host_dir("c/bbs/base");
    zip("c/bbs/base/bar.zip");
    CfgRecord cfg = CfgRecord::Defaults();
    cfg.BaseMode = 8;
    write_config(cfg);
    ASSERT_EQ(run({host("c/bbs/base/bar.zip")}).exit_code, 0);
    EXPECT_NE(read_host("c/mrv/MORVANTE.LOG").find("Initiated in OneFile-Mode"), std::string::npos);
    ASSERT_EQ(run({"/N:1", "/BASE"}).exit_code, 1);  // the board's SBBS variable is not set
    EXPECT_NE(read_host("c/mrv/MRVHK001.LOG").find("Initiated in SBBS-Mode"), std::string::npos);
}

// arj runs in c/src so the member is stored without a path; the file time set here has to come
// back unchanged on the converted ZIP.
TEST_F(Morvante, TheTypicalUploadOnNodeThree) {
    make_host_dir("c/upload");
    ASSERT_EQ(test::RunProgram("/usr/bin/arj", {"a", "-y", host("c/upload/FOO.ARJ"), "readme.txt"}, {}, host("c/src")).exit_code, 0);
    ASSERT_TRUE(fs().set_file_time("C:\\UPLOAD\\FOO.ARJ", 0x1EE76000));
    write_host("c/upload/FILES.BBS", "OLD.ZIP      older\r\nfoo.arj      [3] The upload\r\n");
    const auto r = run({"C:\\UPLOAD\\FOO.ARJ", "/N:3"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(host_exists("c/upload/FOO.ARJ"));
    EXPECT_EQ(*fs().get_file_time("C:\\UPLOAD\\FOO.ZIP"), 0x1EE76000u);
    // The entry "foo.arj" becomes "foo.ZIP": the case of the base name and the "[3]" counter stay,
    // and only the extension is replaced.
    EXPECT_EQ(read_host("c/upload/FILES.BBS"), "OLD.ZIP      older\r\nfoo.ZIP      [3] The upload\r\n");
    // Without a terminal the upload processor's log gets the result.
    EXPECT_NE(r.output.find(host("c/upload/FOO.ARJ") + ": No problems detected -> " + host("c/upload/FOO.ZIP") + "\n"),
              std::string::npos)
        << r.output;
    // Node 3 writes to MRVHK003.LOG; the conversion adds an indented "Converted to" line between
    // the result and the count.
    const std::string log = read_host("c/mrv/MRVHK003.LOG");
    EXPECT_NE(log.find("  \x10 FOO.ARJ" + std::string(47, '.') + "No problems detected\r\n"
                       "    \x10 Converted to : " + std::string(50, '.') + "FOO.ZIP\r\n"
                       "\xFE 1 Files found and processed.\r\n"),
              std::string::npos)
        << log;
}

// Both nodes work in one directory at the same time with MultiLine and Semaphores on; every ZIP
// has to appear exactly once in FILES.BBS and in MV-UAC.DAT, and no .ARJ entry may be left.
TEST_F(Morvante, TwoNodesInOneDirectoryLoseNothing) {
    CfgRecord cfg = CfgRecord::Defaults();
    cfg.MultiLine = 1;
    cfg.Semaphores = 1;
    cfg.DatAttr = 32;
    write_config(cfg);
    std::string list;
    for (const char* name : {"A1", "A2", "B1", "B2"}) {
        const std::string file = std::string(name) + ".ARJ";
        ASSERT_EQ(test::RunProgram("/usr/bin/arj", {"a", "-y", host("c/up/" + file), "readme.txt"}, {}, host("c/src")).exit_code, 0);
        list += file + "       " + name + " upload\r\n";
    }
    write_host("c/up/FILES.BBS", list);
    // The two runs split the four uploads by pattern, so both of them rewrite the same FILES.BBS
    // while the other one is still running.
    std::thread one([&] { EXPECT_EQ(run({"A*.ARJ", "/N:1"}).exit_code, 0); });
    std::thread two([&] { EXPECT_EQ(run({"B*.ARJ", "/N:2"}).exit_code, 0); });
    one.join();
    two.join();
    const std::string files = read_host("c/up/FILES.BBS");
    for (const char* name : {"A1.ZIP", "A2.ZIP", "B1.ZIP", "B2.ZIP"}) {
        SCOPED_TRACE(name);
        const auto at = files.find(name);
        ASSERT_NE(at, std::string::npos) << files;
        EXPECT_EQ(files.find(name, at + 1), std::string::npos) << files;  // once
        EXPECT_NE(read_host("c/up/MV-UAC.DAT").find(name), std::string::npos);
    }
    EXPECT_EQ(files.find(".ARJ"), std::string::npos) << files;
    EXPECT_FALSE(host_exists("c/up/MRVDO.DIR"));
}

TEST_F(Morvante, SplitRunDuringAndAfterTheUpload) {
    ASSERT_EQ(test::RunProgram("/usr/bin/arj", {"a", "-y", host("c/up/NEW.ARJ"), "readme.txt"}, {}, host("c/src")).exit_code, 0);
    write_host("c/up/FILES.BBS", "NEW.ARJ      A new upload\r\n");
    // "/A" during the upload: converted, but the board still sees the old archive.
    ASSERT_EQ(run({"/A", "NEW.ARJ", "/N:4"}).exit_code, 0);
    EXPECT_TRUE(host_exists("c/up/NEW.ARJ"));
    EXPECT_EQ(*fs().get_attributes("C:\\UP\\NEW.ZIP"), 0x22);  // hidden until "/B"
    EXPECT_EQ(read_host("c/mrv/ARJDAT$$.004").size(), 770u);
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "NEW.ARJ      A new upload\r\n");
    // "/B" afterwards finishes it.
    ASSERT_EQ(run({"/B", "/N:4"}).exit_code, 0);
    EXPECT_FALSE(host_exists("c/up/NEW.ARJ"));
    EXPECT_EQ(*fs().get_attributes("C:\\UP\\NEW.ZIP"), 0x20);
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "NEW.ZIP      A new upload\r\n");
    EXPECT_FALSE(host_exists("c/mrv/ARJDAT$$.004"));
    // Nothing left to do.
    ASSERT_EQ(run({"/B", "/N:4"}).exit_code, 0);
    EXPECT_NE(read_host("c/mrv/MRVHK004.LOG").find("! Nothing to do.\r\n"), std::string::npos);
}

// Without /SUB only the archives directly in c/up are checked; MV-UAC.DAT records each checked
// name, here with BAR.ZIP first, padded to 15 characters.
TEST_F(Morvante, WildcardRunsRecordWhatTheyChecked) {
    zip("c/up/bar.zip");
    make_host_dir("c/up/sub");
    zip("c/up/sub/deep.zip");
    ASSERT_EQ(run({"*.ZIP", "/N:2"}).exit_code, 0);
    std::string log = read_host("c/mrv/MRVHK002.LOG");
    EXPECT_NE(log.find("Initiated in WildCard-Mode"), std::string::npos);
    EXPECT_NE(log.find("  \x10 BAR.ZIP"), std::string::npos);
    EXPECT_NE(log.find("  \x10 FOO.ZIP"), std::string::npos);
    EXPECT_EQ(log.find("DEEP.ZIP"), std::string::npos);  // no /SUB
    EXPECT_NE(log.find("\xFE 2 Files found and processed."), std::string::npos);
    const std::string dat = read_host("c/up/MV-UAC.DAT");
    EXPECT_EQ(dat.substr(0, 15), "BAR.ZIP        ");
    EXPECT_NE(dat.find("FOO.ZIP"), std::string::npos);

    // Again: both are known now; with /SUB the subdirectory's archive is new
    // (the walk enters the subdirectories that the pattern matches).
    std::remove(host("c/mrv/MRVHK002.LOG").c_str());
    // The second run skips BAR.ZIP and FOO.ZIP because MV-UAC.DAT already lists them, counts only
    // DEEP.ZIP, and writes a separate MV-UAC.DAT in the subdirectory.
    ASSERT_EQ(run({"*.*", "/N:2", "/SUB"}).exit_code, 0);
    log = read_host("c/mrv/MRVHK002.LOG");
    EXPECT_EQ(log.find("  \x10 BAR.ZIP"), std::string::npos);
    EXPECT_NE(log.find("  \x10 DEEP.ZIP"), std::string::npos);
    EXPECT_NE(log.find("\xFE 1 Files found and processed."), std::string::npos);
    EXPECT_TRUE(host_exists("c/up/sub/MV-UAC.DAT"));

    // No archive matches *.ARJ, so the log records "Nothing to do !" rather than a count.
    ASSERT_EQ(run({"*.ARJ", "/N:2"}).exit_code, 0);
    EXPECT_NE(read_host("c/mrv/MRVHK002.LOG").find("\xFE Nothing to do !\r\n"), std::string::npos);
}

// Every run prints one line, "<path>: <result> -> <where it ends>": a good ZIP stays, a broken one
// becomes BROKEN.BAD, and a plain text file is left alone.
TEST_F(Morvante, OneResultLinePerArchive) {
    write_host("c/up/broken.zip", "PK\x03\x04 not really a zip archive");
    write_host("c/up/readme.txt", "just text\n");
    struct Case {
        const char* archive;
        std::string line;
    } cases[] = {
        {"FOO.ZIP", host("c/up/foo.zip") + ": No problems detected -> " + host("c/up/foo.zip")},
        {"BROKEN.ZIP", host("c/up/broken.zip") + ": Archive is bad -> " + host("c/up/BROKEN.BAD")},
        {"README.TXT", host("c/up/readme.txt") + ": Nothing for me -> " + host("c/up/readme.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const auto r = run({c.archive});
        EXPECT_NE(r.output.find(c.line + "\n"), std::string::npos) << r.output;
    }
    // A check that could not finish (a program inside, no signatures to
    // scan it with) says why; the upload stays where it was.
    write_host("c/src/SETUP.EXE", "MZ a program");
    // SETUP.EXE needs a virus scan; MRV_CLAMAV_DB points to a database that does not exist, so the
    // run ends with 3 and prints the scanner's error number.
    ASSERT_EQ(test::RunProgram("/usr/bin/zip", {"-q", host("c/up/tool.zip"), "SETUP.EXE"}, {}, host("c/src")).exit_code, 0);
    const auto unchecked = run({"TOOL.ZIP"}, {{"MRV_CLAMAV_DB", host("c/db/none.hdb")}});
    EXPECT_EQ(unchecked.exit_code, 3) << unchecked.output;
    EXPECT_TRUE(std::regex_search(unchecked.output, std::regex(host("c/up/tool.zip") + ": Not checked: scanner error [0-9]+ -> " +
                                                              host("c/up/tool.zip") + "\n")))
        << unchecked.output;

    // A line break in an upload's name makes no second line.
    const std::string forged = "evil\nFORGED.ZIP: No problems detected -> x.zip";
    // The newline inside the host name is printed as "?", so the forged text ends up on the same
    // line as the real result and never starts a line of its own.
    zip("c/up/" + forged);
    const auto hostile = run({host("c/up/" + forged)});
    EXPECT_NE(hostile.output.find(host("c/up/evil?FORGED.ZIP: No problems detected -> x.zip: ")), std::string::npos)
        << hostile.output;
    EXPECT_EQ(hostile.output.find("\nFORGED.ZIP"), std::string::npos) << hostile.output;

    // A wildcard run: one line for each.
    zip("c/up/bar.zip");
    // A wildcard run prints one result line for each archive it checks.
    const auto r = run({"*.ZIP", "/N:1"});
    EXPECT_NE(r.output.find(host("c/up/bar.zip") + ": No problems detected -> "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(host("c/up/foo.zip") + ": No problems detected -> "), std::string::npos) << r.output;
}

// The DOS path and the uploader's name arrive as UTF-8 under both locales; the name is logged as
// CP437 (0x81 for ü, 0xE1 for ß), and the UTF-8 directory name is found through its CP437 DOS
// name.
TEST_F(Morvante, TextTypedInTheShellBecomesCp437) {
    // A directory whose host name is UTF-8; its DOS name holds the CP437
    // character. DOS paths and the uploader's name typed in a UTF-8 shell
    // (or under LANG=C, which reads them as UTF-8) find it and log CP437.
    make_host_dir("c/files/\xC3\x84RGER");
    zip("c/files/\xC3\x84RGER/foo.zip");
    for (const char* lang : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(lang);
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        std::remove(host("c/files/\xC3\x84RGER/MV-UAC.DAT").c_str());
        const auto r = run({"C:\\FILES\\\xC3\x84RGER\\*.ZIP", "/U", "J\xC3\xBCrgen", "Gro\xC3\x9F"},
                           {{"LANG", lang}, {"LC_ALL", lang}});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const std::string log = read_host("c/mrv/MORVANTE.LOG");
        EXPECT_NE(log.find("\x10 Uploader: J\x81rgen Gro\xE1 \r\n"), std::string::npos) << log;
        EXPECT_NE(log.find("  \x10 FOO.ZIP" + std::string(47, '.') + "No problems detected\r\n"), std::string::npos) << log;
    }
    // Bytes that are no UTF-8 (CP437 from a DOS-minded caller) stay as they are.
    std::remove(host("c/mrv/MORVANTE.LOG").c_str());
    // 0x81 alone is not valid UTF-8, so the byte goes into the log unchanged.
    ASSERT_EQ(run({"FOO.ZIP", "/U", "J\x81rgen"}, {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}).exit_code, 0);
    EXPECT_NE(read_host("c/mrv/MORVANTE.LOG").find("\x10 Uploader: J\x81rgen \r\n"), std::string::npos);
}

// Three bad maps are tested: a colon in place of "=", a relative directory, and a two-letter drive
// "CD". Each one ends with 2, names MRV_DRIVES, and touches no file.
TEST_F(Morvante, AFaultyDriveMapIsAConfigurationError) {
    const std::string before = read_host("c/up/foo.zip");
    for (const std::string& drives : std::vector<std::string>{"C:" + host("c"), "C=relative/dir", "C=" + host("c") + ";CD=" + host("d")}) {
        SCOPED_TRACE(drives);
        const auto r = run({"FOO.ZIP"}, {{"MRV_DRIVES", drives}, {"XDG_DATA_HOME", host("xdg")}});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.output.find("MRV_DRIVES"), std::string::npos) << r.output;
    }
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.LOG"));
    // XDG_DATA_HOME points into the test tree, so any default drive the program created would show
    // up there.
    EXPECT_FALSE(host_exists("xdg"));  // not even the default drive C: was made
    EXPECT_EQ(read_host("c/up/foo.zip"), before);
}

// The child is started by hand, not through run_morvante, so that its standard output and standard
// error can both go to a pipe that nobody reads; 127 marks a failed chdir or exec.
TEST_F(Morvante, OutputToAClosedPipeDoesNotEndTheRun) {
    // An upload processor that stopped reading: the run goes on to its end.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The read end is closed before fork, so no process holds it and every write by the child goes
    // to a pipe with no reader, which by default raises SIGPIPE.
    close(out[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (chdir(host("c/up").c_str()) != 0) _exit(127);
        setenv("MRV_DRIVES", ("C=" + host("c")).c_str(), 1);
        setenv("MRV_HOME", host("c/mrv").c_str(), 1);
        setenv("MRV_CLAMAV_DB", host("c/db/test.hdb").c_str(), 1);
        setenv("PATH", "/usr/bin:/bin", 1);
        execl(MORVANTE_BIN, MORVANTE_BIN, "FOO.ZIP", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A death by SIGPIPE would show here as a signal rather than a normal exit; the run must
    // instead finish with 0 and log the completed session.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(read_host("c/mrv/MORVANTE.LOG").find("Completed the session."), std::string::npos);
}

}  // namespace
}  // namespace mrv
