/*
 * Tests the checker's archive work against real tools in a test drive whose C: maps to host
 * directories under c/. It covers choosing a packer row by extension or by content, finding sealed
 * ARJ and ZIP archives, judging CRC tests and unpacking by exit code, and mapping packer error
 * levels. It also covers deciding what needs a virus scan, and how a tool that cannot start,
 * fails, dies or overruns its time limit leads to "not checked" rather than a bad verdict. Results
 * are read back from the upload's verdict and from the log.
 */
#include "checker/archive/archive_ops.h"

#include <cstdio>
#include <sys/stat.h>

#include "checker/archive/virus_scan.h"
#include "checker/services/not_checked.h"
#include "checker/state/run_state.h"
#include "common/log/log_file.h"
#include "config/packer_table.h"
#include "exec/program_exec.h"
#include "platform/dos_attributes.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/drives_with_tools.h"

namespace mrv {
namespace {

// Loads the tool packer table and makes the work and upload directories, plus a small source tree
// with a text file and a file starting with MZ in a subdirectory.
class ArchiveOps : public test::WithChecker<test::DrivesWithTools> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        Checker().config.packers = ToolPackers();
        make_host_dir("c/work");
        make_host_dir("c/up");
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/BIN/SETUP.EXE", "MZ");
    }
    // Rows are indexed by number. Here 1 is ARJ, 2 is ZIP and 5 is ARC, as the comments and
    // expectations bear out, and 0 is the result when no row is chosen.
    const PackerEntry& row(int n) { return Checker().config.packers.rows[static_cast<std::size_t>(n)]; }
    // Runs an inline Python script with one argument and stops the test, showing the script's
    // output, if the script exits nonzero.
    void python(const std::string& code, const std::string& arg) {
        const auto r = test::RunProgram("/usr/bin/python3", {"-c", code, arg}, {});
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }
    // Points the run's upload at this directory, name and extension, the file that the verifying
    // lookups read.
    void archive(const std::string& dir, const std::string& name, const std::string& ext) {
        Checker().run.upload.dir = dir;
        Checker().run.upload.name = name;
        Checker().run.upload.ext = ext;
    }
};

TEST_F(ArchiveOps, SignaturesAndLookup) {
    make({"/usr/bin/zip", "-q", host("c/up/FOO.ZIP"), "README.TXT"});
    make({"/usr/bin/zip", "-q", host("c/up/ZIPPED.ARJ"), "README.TXT"});
    write_host("c/up/TINY.ZIP", "PK\3");
    archive("C:\\UP\\", "ZIPPED", ".ARJ");
    // With VerifyArchive off, the second argument makes no difference: .ARJ gives row 1 whatever
    // the file holds.
    EXPECT_EQ(FindPacker(".ARJ", false), 1);
    EXPECT_EQ(FindPacker(".ARJ", true), 1);  // VerifyArchive off: the extension decides
    Checker().config.cfg.VerifyArchive = 1;
    // With verification on, FindPacker refuses the mismatch with 0, whereas PackerForContent
    // further down picks the ZIP row for the same file.
    EXPECT_EQ(FindPacker(".ARJ", true), 0);  // a ZIP under an ARJ name
    archive("C:\\UP\\", "FOO", ".ZIP");
    EXPECT_EQ(FindPacker(".ZIP", true), 2);
    // Eight bytes are compared, and TINY.ZIP has only three, so it fails even though they match
    // the start of the ZIP signature.
    EXPECT_FALSE(VerifyPackId("C:\\UP\\TINY.ZIP", row(2)));  // shorter than eight bytes
    EXPECT_TRUE(VerifyPackId("C:\\UP\\FOO.ZIP", row(5)));    // ARC: no signature
    // A file that cannot be opened passes, and the opening error with its fallback line goes to
    // the log, as checked next.
    EXPECT_TRUE(VerifyPackId("C:\\UP\\NONE.ZIP", row(2)));   // cannot open: the extension decides
    EXPECT_NE(log().find("  ! Error while opening C:\\UP\\FOO.ZIP for arc-verification.\r\n"
                         "    Reading archiv from extension\r\n"),
              std::string::npos);
    // The header is compared with each row's signature. Unknown bytes give 0 because ARC's row is
    // skipped rather than matching everything.
    EXPECT_EQ(FindPackerById({'P', 'K', 3, 4, 20, 0, 0, 0}), 2);
    EXPECT_EQ(FindPackerById({0x60, 0xEA, 9, 9, 0x1E, 9, 1, 9}), 1);
    EXPECT_EQ(FindPackerById({'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'}), 0);  // ARC's wildcards are skipped
}

TEST_F(ArchiveOps, SecurityEnvelopes) {
    make({"/usr/bin/arj", "a", "-y", host("c/up/PLAIN.ARJ"), "README.TXT"});
    std::string arj = read_host("c/up/PLAIN.ARJ");
    EXPECT_FALSE(ArcSecured("C:\\UP\\PLAIN.ARJ"));
    // Only the byte at offset 8 of the ARJ file is changed between the copies: 0x40 there makes
    // ArcSecured report a seal, and 0x01 does not.
    arj[8] = 0x40;
    write_host("c/up/SEALED.ARJ", arj);
    EXPECT_TRUE(ArcSecured("C:\\UP\\SEALED.ARJ"));
    arj[8] = 0x01;
    write_host("c/up/FLAG1.ARJ", arj);
    EXPECT_FALSE(ArcSecured("C:\\UP\\FLAG1.ARJ"));
    // A ZIP made today carries extra fields (time stamps, owner): not sealed.
    make({"/usr/bin/zip", "-q", host("c/up/MODERN.ZIP"), "README.TXT"});
    EXPECT_TRUE(read_host("c/up/MODERN.ZIP").find("UT") != std::string::npos);
    EXPECT_FALSE(ArcSecured("C:\\UP\\MODERN.ZIP"));
    // One whose member carries PKWARE's AV Info block (ID 0007h) is.
    python("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\ni=zipfile.ZipInfo('A.TXT')\n"
           "i.extra=b'\\x07\\x00\\x04\\x00SEAL'\nz.writestr(i,'x')\nz.writestr('B.TXT','y')\nz.close()",
           host("c/up/AV.ZIP"));
    EXPECT_TRUE(ArcSecured("C:\\UP\\AV.ZIP"));
    // A file that does not exist is reported unsealed, whatever its extension.
    EXPECT_FALSE(ArcSecured("C:\\UP\\NONE.ZIP"));
    EXPECT_FALSE(ArcSecured("C:\\UP\\PLAIN.LZH"));
}

TEST_F(ArchiveOps, TestAndUnpackJudgeTheExitCode) {
    make({"/usr/bin/zip", "-q", "-r", host("c/up/GOOD.ZIP"), "README.TXT", "BIN"});
    const std::string whole = read_host("c/up/GOOD.ZIP");
    // The first half of a good archive makes a truncated copy that the test tool rejects.
    write_host("c/up/BAD.ZIP", whole.substr(0, whole.size() / 2));
    CRCCHECK(Checker().run.upload, "C:\\UP\\GOOD.ZIP", row(2));
    EXPECT_FALSE(Checker().run.upload.verdict.judged_bad());
    CRCCHECK(Checker().run.upload, "C:\\UP\\BAD.ZIP", row(2));
    EXPECT_TRUE(Checker().run.upload.verdict.judged_bad());
    // Each CRCCHECK adds one log line, okay or bad, in call order.
    EXPECT_EQ(log(), ".......CRC Test okay\r\n......Archive is bad\r\n");

    // Unpacking follows the conversion packer: flat when it keeps no directories.
    Checker().run.upload.verdict.clear_bad();
    // The extracted files appear under the directory made current here, c/work.
    ASSERT_TRUE(fs().change_dir("C:\\WORK"));
    UNPACKFILE(Checker().run.upload, "C:\\UP\\GOOD.ZIP", row(2), row(5));  // ARC: "a" packs and packs with directories alike
    EXPECT_TRUE(host_exists("c/work/SETUP.EXE"));
    // With row 1 as the conversion packer, the same archive unpacks with BIN kept as a directory.
    UNPACKFILE(Checker().run.upload, "C:\\UP\\GOOD.ZIP", row(2), row(1));
    EXPECT_TRUE(host_exists("c/work/BIN/SETUP.EXE"));
    EXPECT_FALSE(Checker().run.upload.verdict.judged_bad());
}

TEST_F(ArchiveOps, AToolThatCannotDoItsJobGivesNoVerdict) {
    // A packer that does not exist, one whose Linux tool is missing (127,
    // with the package hint on its last line), one that no installed tool
    // can serve (126), and one that dies: the upload is not checked, never
    // judged bad.
    write_host("c/bin/notool", "#!/bin/sh\necho 'pkunzip: unzip is missing: install the Debian package unzip' >&2\nexit 127\n");
    write_host("c/bin/noformat", "#!/bin/sh\nexit 126\n");
    write_host("c/bin/dies", "#!/bin/sh\nkill -SEGV $$\n");
    // The scripts are made executable, so each fails through its own exit code or signal rather
    // than by failing to start.
    for (const char* tool : {"notool", "noformat", "dies"}) chmod(host(std::string("c/bin/") + tool).c_str(), 0755);
    const struct {
        const char* program;
        const char* reason;
    } cases[] = {
        {"C:\\NOWHERE\\PKUNZIP.EXE", "Not checked: PKUNZIP.EXE could not start\r\n"},
        {"C:\\BIN\\NOTOOL", "Not checked: NOTOOL could not start\r\n"
                             "    ! pkunzip: unzip is missing: install the Debian package unzip\r\n"},
        {"C:\\BIN\\NOFORMAT", "Not checked: NOFORMAT: no installed tool can do this\r\n"},
        {"C:\\BIN\\DIES", "Not checked: DIES ended abnormally (signal 11)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // Removing the log file gives each case a fresh log, so log() returns only that case's
        // line.
        std::remove(host("c/mrv/TEST.LOG").c_str());
        BeginCheck();
        PackerEntry broken = row(2);
        broken.UnpackProgram = c.program;
        CRCCHECK(Checker().run.upload, "C:\\UP\\ANY.ZIP", broken);
        EXPECT_FALSE(Checker().run.upload.verdict.judged_bad());
        EXPECT_TRUE(UploadNotChecked());
        // The line is two spaces, byte 0x10, a space and 54 dots, then the reason. For exit 127
        // the reason adds the tool's last stderr line, indented, as a second line.
        EXPECT_EQ(log(), std::string("  \x10 ") + std::string(54, '.') + c.reason);
    }
    BeginCheck();
    // A missing program shows in two ways, a nonzero exit code and the errno of the failed start,
    // and it marks the check as not checked.
    const PackerExit exit = RunPacker("C:\\NOWHERE\\PKZIP.EXE", "-Z C:\\UP\\ANY.ZIP");
    EXPECT_NE(exit.exit_code, 0);
    EXPECT_NE(exit.start_error, 0);
    EXPECT_TRUE(IsNotChecked());
}

TEST_F(ArchiveOps, TheTimeLimitGivesNoVerdict) {
    write_host("c/bin/slow", "#!/bin/sh\nsleep 5\n");
    chmod(host("c/bin/slow").c_str(), 0755);
    // The one-second limit is shorter than the script's five-second sleep, so the run overruns and
    // is not checked instead of judged bad.
    Exec().time_limit_seconds = 1;
    BeginCheck();
    PackerEntry slow = row(2);
    slow.UnpackProgram = "C:\\BIN\\SLOW";
    CRCCHECK(Checker().run.upload, "C:\\UP\\ANY.ZIP", slow);
    EXPECT_FALSE(Checker().run.upload.verdict.judged_bad());
    EXPECT_NE(log().find("Not checked: SLOW reached the time limit of 1 s\r\n"), std::string::npos);
    // The scanner likewise.
    write_host("c/w/CLEAN.TXT", "clean");
    // The scanner overruns the same limit: no infection is recorded, and the verdict's reason
    // names the limit.
    Checker().config.cfg.ScannerPath = "C:\\BIN\\SLOW";
    BeginCheck();
    SCANFILE(Checker().run.upload, "C:\\W");
    EXPECT_FALSE(Checker().run.upload.verdict.infected());
    EXPECT_EQ(Checker().run.upload.verdict.reason(), "scanner reached the time limit of 1 s");
}

TEST_F(ArchiveOps, ReportPackerErrorTable) {
    PackerEntry r = row(1);  // ARJ: disk full 5, memory low 8, secured 4, password 0
    // Level 4 sets av_secured and 8 sets memory_low. Level 3 matches no level in the row and is
    // logged as unknown.
    ReportPackerError(4, r);
    EXPECT_TRUE(Checker().run.upload.av_secured);
    ReportPackerError(8, r);
    EXPECT_TRUE(Checker().run.upload.memory_low);
    ReportPackerError(3, r);
    EXPECT_EQ(log(), "    ! Secured Archive ( disabled Logo-Session ! )\r\n"
                     "    ! Memory low ( disabled Logo-Session ! )\r\n"
                     "    ! Unknown error(3) while processing in archive\r\n");
    // Once LevelPassword is set to 9, that exit level marks the upload as password-protected.
    r.LevelPassword = 9;
    ReportPackerError(9, r);
    EXPECT_TRUE(Checker().run.upload.password_protected);
}

TEST_F(ArchiveOps, WhatNeedsAScan) {
    write_host("c/w1/README.TXT");
    // A directory holding only a text file needs no scan while ScanAlways is off.
    EXPECT_FALSE(NeedsScan("C:\\W1"));
    write_host("c/w2/SETUP.EXE");
    write_host("c/w2/README.TXT");
    EXPECT_TRUE(NeedsScan("C:\\W2"));
    EXPECT_TRUE(HasExecutables("C:\\W2\\"));
    // The only program sits in a subdirectory that is listed after a file.
    write_host("c/w3/A.TXT");
    write_host("c/w3/ZSUB/DEEP/TOOL.COM");
    // HasExecutables misses the nested program, yet NeedsScan still asks for a scan, so NeedsScan
    // finds programs that HasExecutables does not.
    EXPECT_FALSE(HasExecutables("C:\\W3"));
    EXPECT_TRUE(NeedsScan("C:\\W3"));
    // ScanAlways forces a scan even of W1, which holds only text.
    Checker().config.cfg.ScanAlways = 1;
    EXPECT_TRUE(NeedsScan("C:\\W1"));
}

TEST_F(ArchiveOps, ScanFileVerdicts) {
    write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
    // The scanner takes its signature database from MRV_CLAMAV_DB, here a one-line hash list in
    // ClamAV's .hdb form.
    setenv("MRV_CLAMAV_DB", host("c/db/test.hdb").c_str(), 1);
    Checker().config.cfg.ScannerPath = tools_dir() + "\\SCAN";
    write_host("c/w/CLEAN.TXT", "clean");
    archive("C:\\UP\\", "FOO", ".ZIP");
    BeginCheck();
    SCANFILE(Checker().run.upload, "C:\\W");
    EXPECT_FALSE(Checker().run.upload.verdict.infected());
    EXPECT_FALSE(IsNotChecked());
    // The standard antivirus test file is written so that the scanner has something to report.
    write_host("c/w/EICAR.COM", "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*");
    SCANFILE(Checker().run.upload, "C:\\W");
    EXPECT_TRUE(Checker().run.upload.verdict.infected());
    // A scanner without signatures is no verdict: not checked. With
    // VirusLevel2 = its code, that code is a virus.
    Checker().run.upload.verdict.clear_refusal();
    // A database path that does not exist makes the scanner exit with an error code, which becomes
    // the reason "scanner error N".
    setenv("MRV_CLAMAV_DB", host("c/db/none.hdb").c_str(), 1);
    SCANFILE(Checker().run.upload, "C:\\W");
    EXPECT_FALSE(Checker().run.upload.verdict.infected());
    EXPECT_TRUE(UploadNotChecked());
    const std::string why = Checker().run.upload.verdict.reason();
    EXPECT_EQ(why.rfind("scanner error ", 0), 0u) << why;
    // The code is read after the 14-character "scanner error " prefix and set as VirusLevel2,
    // after which the same exit counts as infected.
    Checker().config.cfg.VirusLevel2 = static_cast<std::uint8_t>(std::stoi(why.substr(14)));
    BeginCheck();
    SCANFILE(Checker().run.upload, "C:\\W");
    EXPECT_TRUE(Checker().run.upload.verdict.infected());
    // No scanner at all while scanning is on.
    Checker().run.upload.verdict.clear_refusal();
    Checker().config.cfg.ScannerPath = "";
    BeginCheck();
    SCANFILE(Checker().run.upload, "C:\\W");
    EXPECT_EQ(Checker().run.upload.verdict.reason(), "scanner not found");
    // Unset so that later tests see no database override.
    unsetenv("MRV_CLAMAV_DB");
}

TEST_F(ArchiveOps, ProgramsAreFoundByContentAndByTheNameDosReads) {
    // A file starting with MZ counts as a program whatever its name.
    write_host("c/w1/README", "MZ\x90\x00 a program without its extension");
    EXPECT_TRUE(HasExecutables("C:\\W1"));
    // The trailing dot is dropped when the name is read as DOS reads it, so x.com. counts as a
    // .COM file.
    write_host("c/w2/x.com.", "a .COM as DOS reads the name");
    EXPECT_TRUE(HasExecutables("C:\\W2"));
    write_host("c/w3/zm.bin", "ZM old style header");
    EXPECT_TRUE(HasExecutables("C:\\W3"));
    write_host("c/w4/text.bin", "no program");
    // A single M is too short to match any program signature.
    write_host("c/w4/M", "M");  // one byte
    EXPECT_FALSE(HasExecutables("C:\\W4"));
    write_host("c/w5/HIDDEN.EXE", "MZ");
    // The hidden attribute does not keep a program from being found.
    ASSERT_TRUE(fs().set_attributes("C:\\W5\\HIDDEN.EXE", attr::kHidden));
    EXPECT_TRUE(HasExecutables("C:\\W5"));
}

TEST_F(ArchiveOps, ContentDecidesTheRowAndTwoFormatsAreSeen) {
    make({"/usr/bin/zip", "-q", host("c/up/ZIPPED.ARJ"), "README.TXT"});
    make({"/usr/bin/arj", "a", "-y", host("c/up/REAL.ARJ"), "README.TXT"});
    make({"/usr/bin/zip", "-q", host("c/up/INNER.ZIP"), "README.TXT"});
    // BOTH.ZIP is an ARJ followed by a ZIP. Its ARJ row wins despite the .ZIP name, and both
    // formats are reported.
    write_host("c/up/BOTH.ZIP", read_host("c/up/REAL.ARJ") + read_host("c/up/INNER.ZIP"));
    write_host("c/up/PROG.ARJ", "MZ a program named as an archive");
    write_host("c/up/TEXT.ARJ", "plain text, no archive");
    const struct {
        const char* name;
        const char* ext;
        int row_verify_off, row_verify_on;
        const char* two;
    } cases[] = {
        {"REAL", ".ARJ", 1, 1, ""},      // the Linux arj's longer header
        {"ZIPPED", ".ARJ", 2, 2, ""},    // a ZIP under an ARJ name is checked as a ZIP
        {"INNER", ".ZIP", 2, 2, ""},
        {"BOTH", ".ZIP", 1, 1, "ARJ and ZIP"},
        {"PROG", ".ARJ", 1, 0, ""},      // no archive: VerifyArchive decides
        {"TEXT", ".ARJ", 1, 0, ""},
        {"NONE", ".ARJ", 1, 1, ""},      // cannot be read: the extension decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        archive("C:\\UP\\", c.name, c.ext);
        const ArchiveContent content = ReadArchiveContent(std::string("C:\\UP\\") + c.name + c.ext);
        Checker().config.cfg.VerifyArchive = 0;
        // The content is read once and judged twice. A file that is no archive keeps its
        // extension's row only while verification is off, and gets 0 with it on.
        EXPECT_EQ(PackerForContent(c.ext, content, false), c.row_verify_off);
        Checker().config.cfg.VerifyArchive = 1;
        EXPECT_EQ(PackerForContent(c.ext, content, true), c.row_verify_on);
        EXPECT_EQ(TwoFormats(content), c.two);
    }
    // PROG.ARJ starts with MZ, so its content is marked as a program.
    EXPECT_TRUE(ReadArchiveContent("C:\\UP\\PROG.ARJ").program);
    // A ZIP stored inside an ARJ ends before the ARJ's own end mark: one format.
    make({"/usr/bin/arj", "a", "-y", "-m0", host("c/up/HOLDS.ARJ"), host("c/up/INNER.ZIP")});
    EXPECT_EQ(TwoFormats(ReadArchiveContent("C:\\UP\\HOLDS.ARJ")), "");
}

}  // namespace
}  // namespace mrv
