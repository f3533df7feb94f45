// Verdicts a sysop can trust, through the real morvante program: a check that
// cannot finish is "not checked" (exit code 3, the upload left as it was,
// nothing recorded), a known name excuses only the file checked under it,
// DOS names stay put, disguised archives are checked for what they are, and
// the scan covers everything an upload unpacks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "config/cfg_record.h"
#include "config/packer_table.h"
#include "platform/dos_name.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

class Verdicts : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/EICAR.COM", test::kEicar);
        env_ = board_env();
    }
    test::ProgramRun run(const std::vector<std::string>& args) { return run_morvante(args, env_); }
    std::string log() { return read_host("c/mrv/MRVHK001.LOG"); }
    void clear_log() { std::remove(host("c/mrv/MRVHK001.LOG").c_str()); }
    // The upload directory as the host sees it: names, contents, times.
    std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(host("c/up"))) {
            if (e.path().filename() == "MV-UAC.DAT") continue;  // compared on its own
            if (e.path().filename() == "MRVDO.LCK") continue;   // the directory's list lock, kept
            struct stat st {};
            stat(e.path().c_str(), &st);
            files[e.path().filename().string()] =
                read_host("c/up/" + e.path().filename().string()) + "@" + std::to_string(st.st_mtim.tv_sec);
        }
        return files;
    }
    std::string dos_name(const std::string& rel) { return fs().dos_path_of_host(host(rel)).value_or("?"); }
    std::string archive_line(const std::string& name_ext) {
        std::string head = "  \x10 " + name_ext;
        head.append(54 - name_ext.size(), '.');
        return head;
    }

    std::map<std::string, std::string> env_;
};

TEST_F(Verdicts, AScannerThatCannotScanLeavesEveryUploadAsItWas) {
    zip("c/up/EVIL.ZIP", {"README.TXT", "EICAR.COM"});
    write_host("c/src/SETUP.EXE", "MZ a harmless program");
    arj("c/up/CLEAN.ARJ", {"README.TXT", "SETUP.EXE"});  // needs the scan; would become a ZIP if checked
    write_host("c/up/GOOD.COM", "a harmless program");
    write_host("c/up/FILES.BBS", "EVIL.ZIP     an upload\r\nCLEAN.ARJ    another\r\nGOOD.COM     a tool\r\n");
    const struct {
        const char* name;
        std::string scanner_path;  // "-" keeps the one found on the PATH
        std::string database;
        const char* reason;
    } cases[] = {
        {"no signature database yet", "-", host("c/db/none.hdb"), "Not checked: scanner error "},
        {"scanner missing", "C:\\NOPE\\SCAN.EXE", host("c/db/test.hdb"), "Not checked: scanner could not start"},
        {"no scanner configured", "", host("c/db/test.hdb"), "Not checked: scanner not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CfgRecord cfg = defaults();
        if (c.scanner_path != "-") cfg.ScannerPath = c.scanner_path;
        write_config(cfg);
        env_["MRV_CLAMAV_DB"] = c.database;
        clear_log();
        const auto before = snapshot();
        const auto r = run({"*.*", "/N:1"});
        EXPECT_EQ(r.exit_code, 3) << r.output;
        EXPECT_EQ(snapshot(), before);  // nothing converted, renamed or dated; FILES.BBS as it was
        const std::string dat = host_exists("c/up/MV-UAC.DAT") ? read_host("c/up/MV-UAC.DAT") : "";
        for (const char* upload : {"EVIL", "CLEAN", "GOOD"}) EXPECT_EQ(dat.find(upload), std::string::npos) << dat;
        const std::string text = log();
        for (const char* upload : {"EVIL.ZIP", "CLEAN.ARJ", "GOOD.COM"}) {
            EXPECT_NE(text.find(archive_line(upload) + c.reason), std::string::npos) << upload << "\n" << text;
        }
        EXPECT_EQ(text.find("No problems detected"), std::string::npos) << text;
        EXPECT_EQ(text.find("No Problems detected"), std::string::npos) << text;
        EXPECT_NE(text.find("\xFE 3 Files found and processed.\r\n! 3 Files not checked.\r\n"), std::string::npos) << text;

        // One upload alone, and the "/A" run during an upload, end the same way.
        EXPECT_EQ(run({"EVIL.ZIP", "/N:1"}).exit_code, 3);
        EXPECT_EQ(run({"/A", "CLEAN.ARJ", "/N:1"}).exit_code, 3);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(host_exists("c/mrv/ARJDAT$$.001"));
    }
}

TEST_F(Verdicts, ScannerExitCodesAtTheVirusLevelsAndBetween) {
    // A stand-in scanner that ends with the code it is given.
    make_host_dir("c/tools");
    ASSERT_EQ(symlink(PRINT_ARGS_BIN, host("c/tools/SCANX").c_str()), 0);
    const struct {
        const char* params;
        int exit_code;
        const char* outcome;  // the extension the upload ends with, or the log text
    } cases[] = {
        {"--exit 0", 0, "No problems detected"},
        {"--exit 4", 1, ".VIR"},  // VirusLevel1
        {"--exit 9", 1, ".VIR"},  // VirusLevel2
        {"--exit 6", 3, "Not checked: scanner error 6"},
        {"--exit 1", 3, "Not checked: scanner error 1"},  // not a level here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        CfgRecord cfg = CfgRecord::Defaults();
        cfg.ScannerPath = "C:\\TOOLS\\SCANX";
        cfg.ScannerParams = c.params;
        cfg.ScanAlways = 1;
        cfg.VirusLevel1 = 4;
        cfg.VirusLevel2 = 9;
        write_config(cfg);
        clear_log();
        zip("c/up/FOO.ZIP", {"README.TXT"});
        const std::string bytes = read_host("c/up/FOO.ZIP");
        const auto r = run({"FOO.ZIP", "/N:1"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        if (std::string(c.outcome) == ".VIR") {
            EXPECT_TRUE(host_exists("c/up/FOO.VIR"));
            std::remove(host("c/up/FOO.VIR").c_str());
        } else {
            EXPECT_EQ(read_host("c/up/FOO.ZIP"), bytes);
            EXPECT_NE(log().find(archive_line("FOO.ZIP") + c.outcome), std::string::npos) << log();
            std::remove(host("c/up/FOO.ZIP").c_str());
        }
    }
}

TEST_F(Verdicts, AProgramUploadKeepsMemoryLowAndTheLevels) {
    make_host_dir("c/tools");
    ASSERT_EQ(symlink(PRINT_ARGS_BIN, host("c/tools/SCANX").c_str()), 0);
    const struct {
        const char* params;
        int exit_code;
        const char* text;
    } cases[] = {
        {"--exit 4", 1, ".........Found Virus"},
        {"--exit 2", 3, "Not checked: scanner memory low"},
        {"--exit 5", 3, "Not checked: scanner error 5"},  // was taken for a virus
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        CfgRecord cfg = CfgRecord::Defaults();
        cfg.ScannerPath = "C:\\TOOLS\\SCANX";
        cfg.ScannerParams = c.params;
        cfg.VirusLevel1 = 4;
        write_config(cfg);
        clear_log();
        write_host("c/up/PROG.COM", "a program");
        EXPECT_EQ(run({"PROG.COM", "/N:1"}).exit_code, c.exit_code);
        EXPECT_NE(log().find(archive_line("PROG.COM") + c.text), std::string::npos) << log();
        EXPECT_EQ(host_exists("c/up/PROG.COM"), c.exit_code == 3);
    }
}

TEST_F(Verdicts, ANewLongNameTakesNoExistingName) {
    zip("c/up/Linux Upload 2026.zip", {"README.TXT"});
    const std::string first = dos_name("c/up/Linux Upload 2026.zip");
    const std::string first_name = first.substr(first.rfind('\\') + 1);
    write_host("c/up/FILES.BBS", first_name + " The first upload\r\n");
    ASSERT_EQ(run({"*.ZIP", "/N:1"}).exit_code, 0);
    ASSERT_NE(read_host("c/up/MV-UAC.DAT").find(first_name), std::string::npos);

    // A second long name arrives, infected: it gets a name of its own, the
    // first keeps its name and is not checked again.
    zip("c/up/Linux Update.zip", {"EICAR.COM"});
    const std::string second = dos_name("c/up/Linux Update.zip");
    EXPECT_EQ(dos_name("c/up/Linux Upload 2026.zip"), first);
    EXPECT_NE(second, first);
    clear_log();
    EXPECT_EQ(run({"*.ZIP", "/N:1"}).exit_code, 0);
    const std::string text = log();
    const std::string second_name = second.substr(second.rfind('\\') + 1);
    EXPECT_NE(text.find(archive_line(second_name) + ".........Found Virus"), std::string::npos) << text;
    EXPECT_EQ(text.find(archive_line(first_name)), std::string::npos) << text;
    EXPECT_TRUE(host_exists("c/up/Linux Upload 2026.zip"));
    EXPECT_FALSE(host_exists("c/up/Linux Update.zip"));
    EXPECT_TRUE(host_exists("c/up/" + second_name.substr(0, second_name.find('.')) + ".VIR"));
    EXPECT_EQ(read_host("c/up/FILES.BBS").substr(0, first_name.size() + 17), first_name + " The first upload");
}

TEST_F(Verdicts, ACaseOnlyTwinIsCheckedNotExcused) {
    zip("c/up/game.zip", {"README.TXT"});
    ASSERT_EQ(run({"*.ZIP", "/N:1"}).exit_code, 0);
    ASSERT_EQ(read_host("c/up/MV-UAC.DAT").substr(0, 8), "GAME.ZIP");
    // A new, infected GAME.ZIP takes the name GAME.ZIP (the all-upper
    // spelling wins); the name in MV-UAC.DAT must not excuse it.
    zip("c/up/GAME.ZIP", {"EICAR.COM"});
    clear_log();
    EXPECT_EQ(run({"*.ZIP", "/N:1"}).exit_code, 0);
    EXPECT_NE(log().find(archive_line("GAME.ZIP") + ".........Found Virus"), std::string::npos) << log();
    EXPECT_TRUE(host_exists("c/up/GAME.VIR"));
    EXPECT_TRUE(host_exists("c/up/game.zip"));
    EXPECT_EQ(log().find("Not checked"), std::string::npos) << log();
}

TEST_F(Verdicts, DisguisedArchivesAreCheckedForWhatTheyAre) {
    arj("c/src/HALF.ARJ", {"EICAR.COM"});
    zip("c/src/HALF.ZIP", {"README.TXT"});
    const struct {
        const char* name;
        bool verify;
        const char* result;  // the upload's name afterwards, and the log text
        const char* text;
    } cases[] = {
        {"ZIPPED.ARJ", false, "c/up/ZIPPED.VIR", ".........Found Virus"},
        {"ZIPPED.ARJ", true, "c/up/ZIPPED.VIR", ".........Found Virus"},
        {"LINUX.ARJ", true, "c/up/LINUX.VIR", ".........Found Virus"},  // the Linux arj's header
        {"POLY.ZIP", false, "c/up/POLY.BAD", "......Archive is bad\r\n    ! C:\\UP\\POLY.ZIP holds two archives at once (ARJ and ZIP)"},
        {"POLY.ARJ", true, "c/up/POLY.BAD", "......Archive is bad\r\n    ! C:\\UP\\POLY.ARJ holds two archives at once (ARJ and ZIP)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.verify ? " verified" : ""));
        const std::string name = c.name;
        if (name.rfind("ZIPPED", 0) == 0) zip("c/up/" + name, {"README.TXT", "EICAR.COM"});
        if (name.rfind("LINUX", 0) == 0) arj("c/up/" + name, {"EICAR.COM"});
        if (name.rfind("POLY", 0) == 0) write_host("c/up/" + name, read_host("c/src/HALF.ARJ") + read_host("c/src/HALF.ZIP"));
        CfgRecord cfg = defaults();
        cfg.VerifyArchive = c.verify ? 1 : 0;
        write_config(cfg);
        clear_log();
        EXPECT_EQ(run({name, "/N:1"}).exit_code, 1);
        EXPECT_TRUE(host_exists(c.result));
        EXPECT_NE(log().find(archive_line(name) + c.text), std::string::npos) << log();
        std::remove(host(c.result).c_str());
    }
}

TEST_F(Verdicts, TheScanCoversEverythingUnpacked) {
    // Defaults: ScannerSubdirs and ScanAlways off.
    write_host("c/src/SUB/DEEP/EICAR.COM", test::kEicar);
    write_host("c/src/x.com.", test::kEicar);  // DOS reads the name as X.COM
    const struct {
        const char* name;
        std::vector<std::string> members;
    } cases[] = {
        {"DEEP.ZIP", {"README.TXT", "SUB"}},
        {"DOTS.ZIP", {"README.TXT", "x.com."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zip(std::string("c/up/") + c.name, c.members);
        clear_log();
        EXPECT_EQ(run({c.name, "/N:1"}).exit_code, 1);
        EXPECT_NE(log().find(archive_line(c.name) + ".........Found Virus"), std::string::npos) << log();
    }
}

TEST_F(Verdicts, AWildcardRunOverUploadsWithLongMemberNames) {
    // Members whose long names share their first six characters, in a
    // long-named folder, as in a real file area.
    for (int i = 1; i <= 6; ++i) {
        write_host("c/src/CMDOW Screenshots/cmdow-screenshot" + std::to_string(i) + ".png", std::string(100 * i, 'p'));
    }
    const char* uploads[] = {"A1.ZIP", "A2.ZIP", "A3.ZIP", "A4.ZIP"};
    for (const char* upload : uploads) zip(std::string("c/up/") + upload, {"README.TXT", "CMDOW Screenshots"});
    CfgRecord cfg = defaults();
    cfg.ScanAlways = 1;
    cfg.TmpDrive = "D:";
    write_config(cfg);
    make_host_dir("d");
    const auto r = run({"*.ZIP", "/N:1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string text = log();
    for (const char* upload : uploads) {
        EXPECT_NE(text.find(archive_line(upload) + "No problems detected"), std::string::npos) << upload << "\n" << text;
    }
    EXPECT_NE(text.find("\xFE 4 Files found and processed.\r\n\xFE "), std::string::npos) << text;
    EXPECT_FALSE(host_exists("d/MRV-TMP.001"));
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.ERR"));
    EXPECT_FALSE(host_exists("c/mrv/MRVHK001.ERR"));
}

TEST_F(Verdicts, ARunTimeErrorEndsWithThreeNotZero) {
    // The work directory's name is taken by a file: the check cannot go on.
    CfgRecord cfg = defaults();
    cfg.TmpDrive = "D:";
    write_config(cfg);
    write_host("d/MRV-TMP.001", "in the way");
    zip("c/up/FOO.ZIP", {"README.TXT"});
    const std::string bytes = read_host("c/up/FOO.ZIP");
    EXPECT_EQ(run({"FOO.ZIP", "/N:1"}).exit_code, 3);
    EXPECT_EQ(read_host("c/up/FOO.ZIP"), bytes);
    EXPECT_TRUE(host_exists("c/mrv/MORVANTE.ERR"));
    EXPECT_NE(log().find(archive_line("FOO.ZIP") + "Not checked: run-time error 3\r\n"
                         "! Run-time error 3 (Path not found): the run ends here, nothing after this was checked\r\n"),
              std::string::npos)
        << log();
}

TEST_F(Verdicts, TheBPassKeepsWhatItCouldNotFinish) {
    arj("c/up/NEW.ARJ", {"README.TXT"});
    write_host("c/up/FILES.BBS", "NEW.ARJ      A new upload\r\n");
    write_config(defaults());
    ASSERT_EQ(run({"/A", "NEW.ARJ", "/N:1"}).exit_code, 0);
    const std::string list = read_host("c/mrv/ARJDAT$$.001");
    ASSERT_EQ(list.size(), 770u);

    // The banner comment for the converted archive needs a packer whose
    // Linux tool is missing.
    write_host("c/bin/failzip", "#!/bin/sh\necho 'pkzip: zip is missing: install the Debian package zip' >&2\nexit 127\n");
    chmod(host("c/bin/failzip").c_str(), 0755);
    PackerTable table = BuildDefaultPackers();
    table.rows[2].PackProgram = "C:\\BIN\\FAILZIP";
    write_host("c/mrv/MORVANTE.PKI", EncodePackerFile(table));
    write_host("c/mrv/BANNER.TXT", "Checked on our board\r\n");
    CfgRecord cfg = defaults();
    cfg.StampBanner = 1;
    cfg.BannerFile = "C:\\MRV\\BANNER.TXT";
    write_config(cfg);
    EXPECT_EQ(run({"/B", "/N:1"}).exit_code, 3);
    EXPECT_EQ(read_host("c/mrv/ARJDAT$$.001"), list);  // kept for the next "/B" run
    EXPECT_TRUE(host_exists("c/up/NEW.ARJ"));
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "NEW.ARJ      A new upload\r\n");
    EXPECT_NE(log().find("Not checked: FAILZIP could not start\r\n"
                         "    ! pkzip: zip is missing: install the Debian package zip\r\n"),
              std::string::npos)
        << log();

    // With the packer mended the next "/B" run finishes it.
    std::remove(host("c/mrv/MORVANTE.PKI").c_str());
    EXPECT_EQ(run({"/B", "/N:1"}).exit_code, 0);
    EXPECT_FALSE(host_exists("c/mrv/ARJDAT$$.001"));
    EXPECT_FALSE(host_exists("c/up/NEW.ARJ"));
    EXPECT_EQ(read_host("c/up/FILES.BBS"), "NEW.ZIP      A new upload\r\n");
}

}  // namespace
}  // namespace mrv
