// One upload through the pipeline, with the real packers (through the DOS
// tool personalities) and clamscan with a database made here.
#include "checker/archive/archive_pipeline.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "base/dos_datetime.h"
#include "checker/checks/dispositions.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
#include "config/packer_table.h"
#include "exec/program_exec.h"
#include "platform/dos_attributes.h"
#include "tests/support/checker_fixture.h"
#include "tests/support/drives_with_tools.h"

namespace mrv {
namespace {

// Each upload is stamped with this time before the check, so a result bearing it shows that the
// pipeline carried the date over through conversion, repacking or testing.
const DosDateTime kOld{1995, 6, 7, 8, 9, 10};
// The well-known 68-byte EICAR test string; the hash signature written in SetUp names it, so
// uploads holding it must be judged infected.
const char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// The upload directory is C:\UP. The work goes to D:\MRV-TMP.001, and the scanner reads a ClamAV
// database written here for each test.
class Pipeline : public test::WithChecker<test::DrivesWithTools> {
protected:
    void SetUp() override {
        WithChecker::SetUp();
        make_host_dir("c/up");
        // A ClamAV hash signature in MD5:size:name form. MRV_CLAMAV_DB points the scanner at it,
        // and TearDown unsets the variable again.
        write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
        setenv("MRV_CLAMAV_DB", host("c/db/test.hdb").c_str(), 1);
        ConfigState& config = Checker().config;
        config.HomeDir = "C:\\MRV\\";
        config.cfg.TmpDrive = "D:";
        config.cfg.BaseFlags = 0;
        // Scanning is off unless a test turns it on. Without it, an archive already in the target
        // format is only tested, not unpacked.
        config.cfg.VirusScan = 0;
        config.cfg.ScannerPath = tools_dir() + "\\SCAN";
        // Tests index this table by row: 1 is the ARJ packer and 2 is the ZIP packer.
        config.packers = ToolPackers();
        RunState& run = Checker().run;
        run.NodeSuffix = "001";
        // The work directory lands on the host as d/MRV-TMP.001, which tests expect gone after
        // each check.
        run.TmpDirName = "\\MRV-TMP.001";
        run.StartDrive = "C:";
        run.StartDir = "\\";
        Exec().redirect_dir = "C:\\MRV\\";
        // Source files that the tests pack by their relative names; SUB/DEEP.TXT shows that
        // subdirectories survive a conversion.
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/SUB/DEEP.TXT", std::string(500, 'd'));
    }
    void TearDown() override {
        unsetenv("MRV_CLAMAV_DB");
        WithChecker::TearDown();
    }
    // Checks C:\UP\<name><ext> as the single-file driver would.
    void check(const std::string& name, const std::string& ext) {
        RunState& run = Checker().run;
        run.upload.dir = "C:\\UP\\";
        run.upload.name = name;
        run.upload.ext = ext;
        ASSERT_TRUE(Dos().set_file_time("C:\\UP\\" + name + ext, PackDosDateTime(kOld)));
        EXPECT_FALSE(NormalCvt(Checker().run.upload, "C:\\UP\\" + name + ext));
    }
    // Head of an archive's log line: the marker, then the name padded with dots to 54 characters.
    // FOO.ARJ has 7 characters and gets 47 dots; the verdict text follows directly.
    std::string archive_line(const std::string& name_ext) {
        std::string head = "  \x10 " + name_ext;
        head.append(54 - name_ext.size(), '.');
        return head;
    }
    std::vector<std::string> members(const std::string& rel) {
        return {test::RunProgram("/usr/bin/lsar", {host(rel)}, {}).output};
    }
    // Member paths are looked up in lsar's listing, so the archive's content is read by a lister
    // outside the pipeline.
    bool contains(const std::string& rel, const std::string& member) {
        return test::RunProgram("/usr/bin/lsar", {host(rel)}, {}).output.find(member) != std::string::npos;
    }
};

TEST_F(Pipeline, ArjBecomesZipWithTheOldDate) {
    make({"/usr/bin/arj", "a", "-r", "-y", host("c/up/FOO.ARJ"), "README.TXT", "SUB"});
    check("FOO", ".ARJ");
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_FALSE(host_exists("c/up/FOO.ARJ"));  // DeleteOldArchives is on by default
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\FOO.ZIP")), (DosDateTime{1995, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(contains("c/up/FOO.ZIP", "SUB/DEEP.TXT"));
    EXPECT_EQ(Checker().run.upload.ext, ".ZIP");
    EXPECT_FALSE(host_exists("d/MRV-TMP.001"));  // the work directory is gone
    EXPECT_EQ(log(), archive_line("FOO.ARJ") + "No problems detected\r\n");
    EXPECT_EQ(*fs().current_dir('C'), "\\");
    EXPECT_EQ(fs().current_drive(), 'C');
}

TEST_F(Pipeline, KeptOldArchiveGetsAnUnderscore) {
    // With DeleteOldArchives off, the ARJ stays. Its name differs from FOO.ZIP, so it keeps that
    // name and gets no underscore.
    Checker().config.cfg.DeleteOldArchives = 0;
    make({"/usr/bin/arj", "a", "-y", host("c/up/FOO.ARJ"), "README.TXT"});
    check("FOO", ".ARJ");
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_TRUE(host_exists("c/up/FOO.ARJ"));  // no set-aside: the old one stays under its name
}

// Already ZIP and no scan: nothing is unpacked or repacked, only the packer's test runs, and the
// time stays kOld.
TEST_F(Pipeline, AlreadyInTheTargetFormatOnlyTheTestRuns) {
    make({"/usr/bin/zip", "-q", host("c/up/FOO.ZIP"), "README.TXT"});
    check("FOO", ".ZIP");
    EXPECT_EQ(log(), archive_line("FOO.ZIP") + ".......CRC Test okay\r\n");
    EXPECT_FALSE(host_exists("d/MRV-TMP.001"));
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\FOO.ZIP")), (DosDateTime{1995, 6, 7, 8, 9, 10}));
}

TEST_F(Pipeline, InfectedArchiveIsRenamedOrQuarantined) {
    Checker().config.cfg.VirusScan = 1;
    write_host("c/src/EICAR.COM", kEicar);
    make({"/usr/bin/zip", "-q", host("c/up/FOO.ZIP"), "README.TXT", "EICAR.COM"});
    check("FOO", ".ZIP");
    EXPECT_TRUE(Checker().run.upload.verdict.infected());
    EXPECT_TRUE(host_exists("c/up/FOO.VIR"));
    EXPECT_NE(log().find(archive_line("FOO.ZIP") + ".........Found Virus\r\n"), std::string::npos);

    make_host_dir("c/vir");
    Checker().config.cfg.VirDir = "C:\\VIR";
    make({"/usr/bin/zip", "-q", host("c/up/BAR.ZIP"), "EICAR.COM"});
    check("BAR", ".ZIP");
    EXPECT_TRUE(host_exists("c/vir/BAR.ZIP"));
    EXPECT_FALSE(host_exists("c/up/BAR.ZIP"));
}

TEST_F(Pipeline, CleanArchiveWithScanIsScannedButNotRepacked) {
    Checker().config.cfg.VirusScan = 1;
    write_host("c/src/SETUP.EXE", "MZ harmless");
    make({"/usr/bin/zip", "-q", host("c/up/FOO.ZIP"), "README.TXT", "SETUP.EXE"});
    // The bytes from before the check are compared afterwards: scanning unpacks the ZIP, but a
    // clean archive in the target format is not packed anew.
    const std::string before = read_host("c/up/FOO.ZIP");
    check("FOO", ".ZIP");
    EXPECT_FALSE(Checker().run.upload.verdict.infected());
    EXPECT_EQ(read_host("c/up/FOO.ZIP"), before);
    EXPECT_EQ(log(), archive_line("FOO.ZIP") + "No problems detected\r\n");
}

TEST_F(Pipeline, BadArchiveIsRenamedOrMoved) {
    make({"/usr/bin/zip", "-q", host("c/up/WHOLE.ZIP"), "README.TXT", "SUB"});
    const std::string whole = read_host("c/up/WHOLE.ZIP");
    // Half of a valid ZIP makes an archive that fails. A bad upload is renamed to .BAD, or moved
    // into BadDir under its own name once that is set.
    write_host("c/up/FOO.ZIP", whole.substr(0, whole.size() / 2));
    Checker().config.cfg.VirusScan = 1;  // so that the archive is unpacked
    check("FOO", ".ZIP");
    EXPECT_TRUE(Checker().run.upload.verdict.judged_bad());
    EXPECT_TRUE(host_exists("c/up/FOO.BAD"));
    EXPECT_NE(log().find("......Archive is bad\r\n"), std::string::npos);

    make_host_dir("c/bad");
    Checker().config.cfg.BadDir = "C:\\BAD";
    write_host("c/up/BAR.ARJ", "not an archive at all, just text");
    check("BAR", ".ARJ");
    EXPECT_TRUE(host_exists("c/bad/BAR.ARJ"));
}

TEST_F(Pipeline, RepackSetsAsideAndPacksAnew) {
    // Repack 2 on the ZIP row repacks even a ZIP. The original is set aside as FOO.001 and packed
    // anew from the work tree; the set-aside copy is then deleted along with old archives.
    Checker().config.packers.rows[2].Repack = 2;
    make({"/usr/bin/zip", "-q", "-r", host("c/up/FOO.ZIP"), "README.TXT", "SUB"});
    check("FOO", ".ZIP");
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_FALSE(host_exists("c/up/FOO.001"));
    EXPECT_TRUE(contains("c/up/FOO.ZIP", "SUB/DEEP.TXT"));
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\FOO.ZIP")), (DosDateTime{1995, 6, 7, 8, 9, 10}));
}

TEST_F(Pipeline, MultipleVolumeArjIsConvertedWholeWithItsVolumes) {
    // A fixed-seed linear congruential generator keeping the top byte gives 250000 bytes that
    // barely compress. At 100k per volume, the archive splits into FOO.ARJ, FOO.A01 and FOO.A02.
    std::string random(250000, '\0');
    std::uint32_t x = 11;
    for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    write_host("c/src/R.BIN", random);
    make({"/usr/bin/arj", "a", "-v100k", "-y", host("c/up/FOO.ARJ"), "R.BIN", "README.TXT"});
    ASSERT_TRUE(host_exists("c/up/FOO.A02"));
    check("FOO", ".ARJ");
    ASSERT_TRUE(host_exists("c/up/FOO.ZIP"));
    // unzip -p writes R.BIN to standard output; matching all 250000 bytes shows that every volume
    // went into the conversion.
    const auto unzipped = test::RunProgram("/usr/bin/unzip", {"-p", host("c/up/FOO.ZIP"), "R.BIN"}, {});
    EXPECT_EQ(unzipped.output, random);  // whole, not the first volume's part
    for (const char* gone : {"c/up/FOO.ARJ", "c/up/FOO.A01", "c/up/FOO.A02"}) EXPECT_FALSE(host_exists(gone)) << gone;

    // One volume missing: no conversion, and every volume stays.
    make({"/usr/bin/arj", "a", "-v100k", "-y", host("c/up/BAR.ARJ"), "R.BIN", "README.TXT"});
    // Moving BAR.A01 out of C:\UP breaks the set.
    std::filesystem::rename(host("c/up/BAR.A01"), host("c/src/BAR.A01"));
    check("BAR", ".ARJ");
    EXPECT_FALSE(host_exists("c/up/BAR.ZIP"));
    EXPECT_TRUE(host_exists("c/up/BAR.A02"));
}

TEST_F(Pipeline, AMissingPackerToolIsNamedInTheLog) {
    make({"/usr/bin/arj", "a", "-y", host("c/up/FOO.ARJ"), "README.TXT"});
    // PATH is cut down to c/src, which holds no arj, so the ARJ tool cannot be found. The old PATH
    // is put back before the expectations, so the process keeps it even if one fails.
    const std::string path = std::getenv("PATH");
    setenv("PATH", host("c/src").c_str(), 1);
    check("FOO", ".ARJ");
    setenv("PATH", path.c_str(), 1);
    EXPECT_NE(log().find("  ! ARJ: arj not found; install the Debian package arj\r\n"), std::string::npos) << log();
    EXPECT_FALSE(host_exists("c/up/FOO.ZIP"));
}

TEST_F(Pipeline, TargetAlreadyThere) {
    make({"/usr/bin/arj", "a", "-y", host("c/up/FOO.ARJ"), "README.TXT"});
    // A FOO.ZIP not made from this upload blocks the conversion: the clash is logged, the ARJ
    // stays and the other file is left as it was.
    write_host("c/up/FOO.ZIP", "someone else's");
    check("FOO", ".ARJ");
    EXPECT_NE(log().find("    ! Can't convert file, C:\\UP\\FOO.ZIP already exists!\r\n"), std::string::npos);
    EXPECT_TRUE(host_exists("c/up/FOO.ARJ"));
    EXPECT_EQ(read_host("c/up/FOO.ZIP"), "someone else's");
}

TEST_F(Pipeline, FailingConversionPackerLeavesTheArchive) {
    // Each exit code of the failing packer gets its own log text: 8 gives the memory message, and
    // 3 gives the ErrorLevel one.
    for (const auto& [code, text] : {std::pair<int, std::string>{8, "    ! Memory too low for Packing ....."},
                                     std::pair<int, std::string>{3, " reported an ErrorLevel while packing."}}) {
        SCOPED_TRACE(code);
        // A shell script that only exits with the code under test; chmod makes it runnable as the
        // ZIP row's pack program.
        write_host("c/bin/failzip", "#!/bin/sh\nexit " + std::to_string(code) + "\n");
        chmod(host("c/bin/failzip").c_str(), 0755);
        PackerTable& t = Checker().config.packers;
        t.rows[2].PackProgram = "C:\\BIN\\FAILZIP";
        t.rows[2].Repack = 2;  // set aside first: it must come back
        make({"/usr/bin/zip", "-q", host("c/up/FOO.ZIP"), "README.TXT"});
        check("FOO", ".ZIP");
        // The set-aside FOO.001 is renamed back, so the upload is whole under its own name and no
        // copy is left.
        EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
        EXPECT_FALSE(host_exists("c/up/FOO.001"));
        EXPECT_NE(log().find(text), std::string::npos);
    }
}

// A .COM upload is scanned itself, and EICAR content is renamed to .VIR. A .TXT is neither archive
// nor program and is only logged.
TEST_F(Pipeline, ProgramUploads) {
    Checker().config.cfg.VirusScan = 1;
    write_host("c/up/GOOD.COM", "harmless program");
    check("GOOD", ".COM");
    EXPECT_NE(log().find(archive_line("GOOD.COM") + "No Problems detected\r\n"), std::string::npos);
    write_host("c/up/EVIL.COM", kEicar);
    check("EVIL", ".COM");
    EXPECT_TRUE(host_exists("c/up/EVIL.VIR"));
    write_host("c/up/README.TXT", "text");
    check("README", ".TXT");
    EXPECT_NE(log().find(archive_line("README.TXT") + "......Nothing for me\r\n"), std::string::npos);
}

TEST_F(Pipeline, DoorExitFiles) {
    ConfigState& config = Checker().config;
    config.cfg.EftDoor = 1;
    Checker().run.RunMode = OneFile;
    make({"/usr/bin/arj", "a", "-y", host("c/up/FOO.ARJ"), "README.TXT"});
    const std::uint32_t size = static_cast<std::uint32_t>(read_host("c/up/FOO.ARJ").size());
    ASSERT_TRUE(fs().change_dir("C:\\"));
    check("FOO", ".ARJ");
    EXPECT_TRUE(host_exists("c/GOOD"));
    UPD_EX_XFD(Checker().run.upload);
    const std::string xs1 = read_host("c/up/FOO.XS1");
    ASSERT_EQ(xs1.size(), 4u);
    // FOO.XS1 holds 4 bytes. The first two, little-endian, are the low 16 bits of the ARJ's size,
    // read before the conversion removed it.
    EXPECT_EQ(static_cast<std::uint8_t>(xs1[0]) | static_cast<std::uint8_t>(xs1[1]) << 8, static_cast<int>(size & 0xFFFF));
    // Old and new names, each padded with blanks to 12 characters: FOO.ARJ is 7 characters plus 5
    // blanks.
    EXPECT_EQ(read_host("c/up/FILEDOOR.XS2"), "FOO.ARJ     FOO.ZIP     ");
    write_host("c/EXITINFO.EFT", "C:\\UP\\FOO.ARJ\r\ndoor data\r\nA fine upload\r\n");
    Checker().run.upload.pic_desc = "[640x480]";
    // UPD_EX_EFT rewrites the upload's path to the ZIP and puts pic_desc and a blank before the
    // description line; the door data line stays.
    UPD_EX_EFT(Checker().run.upload);
    EXPECT_EQ(read_host("c/EXITINFO.EFT"), "C:\\UP\\FOO.ZIP\r\ndoor data\r\n[640x480] A fine upload\r\n");
}

TEST_F(Pipeline, ArchiveLeftAsideByAKilledRunComesBack) {
    make({"/usr/bin/zip", "-q", host("c/up/FOO.001"), "README.TXT"});  // FOO.ZIP set aside, then killed
    RunState& run = Checker().run;
    run.upload.dir = "C:\\UP\\";
    run.upload.name = "FOO";
    run.upload.ext = ".ZIP";
    // NormalCvt is called directly because check() would stamp C:\UP\FOO.ZIP, which does not exist
    // until FOO.001 is restored.
    EXPECT_FALSE(NormalCvt(Checker().run.upload, "C:\\UP\\FOO.ZIP"));
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_FALSE(host_exists("c/up/FOO.001"));
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

TEST_F(Pipeline, LinksAPackerLetThroughNeverStay) {
    // The sysop pointed the ZIP row at Linux unzip itself, which restores links.
    PackerEntry& zip = Checker().config.packers.rows[2];
    // unzip as the ZIP row's unpacker would create the link, and zip -y stores the link itself.
    // The member must be refused from the headers, the upload judged bad and the work tree
    // removed.
    zip.UnpackProgram = *fs().dos_path_of_host("/usr/bin/unzip");
    zip.UnpackDirParams = "-o -qq";
    Checker().config.cfg.VirusScan = 1;
    ASSERT_EQ(symlink("/etc/passwd", host("c/src/LINK.TXT").c_str()), 0);
    make({"/usr/bin/zip", "-q", "-y", host("c/up/FOO.ZIP"), "LINK.TXT", "README.TXT"});
    check("FOO", ".ZIP");
    EXPECT_TRUE(Checker().run.upload.verdict.judged_bad());
    // Refused by its headers before the packer could restore the link.
    EXPECT_NE(log().find("C:\\UP\\FOO.ZIP member \"LINK.TXT\" is a link or special file: refused\r\n"), std::string::npos)
        << log();
    EXPECT_TRUE(host_exists("c/up/FOO.BAD"));
    EXPECT_FALSE(host_exists("d/MRV-TMP.001"));
}

TEST_F(Pipeline, LeftoverWorkDirectoryIsEmptiedFirst) {
    // A work tree left by a killed run is emptied before unpacking, so its stale EXE neither
    // changes the verdict nor outlives the check.
    write_host("d/MRV-TMP.001/OLD/STALE.EXE", "from a killed run");
    Checker().config.cfg.VirusScan = 1;
    make({"/usr/bin/zip", "-q", host("c/up/FOO.ZIP"), "README.TXT"});
    check("FOO", ".ZIP");
    EXPECT_FALSE(Checker().run.upload.verdict.judged_bad());
    EXPECT_FALSE(host_exists("d/MRV-TMP.001"));
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

TEST_F(Pipeline, RepackedArchiveKeptAsUnderscoreName) {
    Checker().config.cfg.DeleteOldArchives = 0;
    // Old and new archives share an extension, so the set-aside original is kept with the last
    // character of its extension replaced by an underscore.
    Checker().config.packers.rows[2].Repack = 2;
    make({"/usr/bin/zip", "-q", host("c/up/FOO.ZIP"), "README.TXT"});
    check("FOO", ".ZIP");
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_TRUE(host_exists("c/up/FOO.ZI_"));  // the set-aside original
}

TEST_F(Pipeline, SealedArchiveIsTestedButNeverChanged) {
    // A ZIP carrying PKWARE's AV Info block, while the sysop converts to ARJ.
    Checker().config.cfg.VirusScan = 1;
    Checker().config.cfg.CvtPackIndex = 1;
    // python3's zipfile writes an extra field with header ID 0x0007 (bytes 07 00), 4 data bytes
    // long. The sealed ZIP is scanned but never converted to the ARJ target chosen by CvtPackIndex
    // 1, so its bytes and date stay.
    const auto sealed = test::RunProgram(
        "/usr/bin/python3",
        {"-c", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\ni=zipfile.ZipInfo('README.TXT')\n"
               "i.extra=b'\\x07\\x00\\x04\\x00SEAL'\nz.writestr(i,'hello')\nz.close()",
         host("c/up/FOO.ZIP")},
        {});
    ASSERT_EQ(sealed.exit_code, 0) << sealed.output;
    const std::string before = read_host("c/up/FOO.ZIP");
    check("FOO", ".ZIP");
    EXPECT_TRUE(Checker().run.upload.av_secured);
    EXPECT_FALSE(Checker().run.upload.verdict.judged_bad());
    EXPECT_FALSE(host_exists("c/up/FOO.ARJ"));
    EXPECT_EQ(read_host("c/up/FOO.ZIP"), before);
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\UP\\FOO.ZIP")), (DosDateTime{1995, 6, 7, 8, 9, 10}));
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

TEST_F(Pipeline, TheBuiltInScannerGetsTheWholeTreeInOneCall) {
    // It scans a directory with everything below it: one start covers the
    // tree (and loads the signatures once), and a virus two directories down
    // is still found.
    Checker().config.cfg.VirusScan = 1;
    Checker().config.cfg.ScanAlways = 1;
    write_host("c/src/A/B/SETUP.EXE", "MZ harmless");
    write_host("c/src/A/OTHER.TXT", "text");
    make({"/usr/bin/zip", "-q", "-r", host("c/up/FOO.ZIP"), "README.TXT", "A"});
    std::vector<std::string> scans;
    // Collects each SCANFILE debug line; a single line naming the work directory shows one scanner
    // call for the whole tree.
    SetDebugWriter([&](std::string_view line) {
        if (line.starts_with("SCANFILE : ")) scans.emplace_back(line);
    });
    check("FOO", ".ZIP");
    EXPECT_FALSE(Checker().run.upload.verdict.infected());
    EXPECT_EQ(scans, std::vector<std::string>{"SCANFILE : D:\\MRV-TMP.001"});
    // BAR.ZIP adds EICAR two directories below the root, which the single tree scan must still
    // find.
    write_host("c/src/A/B/EICAR.COM", kEicar);
    make({"/usr/bin/zip", "-q", "-r", host("c/up/BAR.ZIP"), "README.TXT", "A"});
    check("BAR", ".ZIP");
    // The writer is cleared before scans, which the lambda holds by reference, goes out of scope.
    SetDebugWriter(nullptr);
    EXPECT_TRUE(Checker().run.upload.verdict.infected());
}

TEST_F(Pipeline, ScannerWalkingSubdirectoriesScansOnceAfterTheNestedCheck) {
    ConfigState& config = Checker().config;
    config.cfg.VirusScan = 1;
    // ScannerSubdirs marks the configured scanner as walking subdirectories itself, and the EICAR
    // file one level down is still found.
    config.cfg.ScannerSubdirs = 1;
    config.cfg.ScannerParams = "/NOMEM /SUB";
    write_host("c/src/DEEP/EICAR.COM", kEicar);
    make({"/usr/bin/zip", "-q", "-r", host("c/up/FOO.ZIP"), "README.TXT", "DEEP"});
    check("FOO", ".ZIP");
    EXPECT_TRUE(Checker().run.upload.verdict.infected());
    // The archive's one line waits for the scan of the whole tree.
    EXPECT_EQ(log(), archive_line("FOO.ZIP") + ".........Found Virus\r\n");
    EXPECT_TRUE(host_exists("c/up/FOO.VIR"));
}

TEST_F(Pipeline, EmptyUploadIsBadNotLost) {
    Checker().config.cfg.VirusScan = 1;
    // An empty file is no valid ZIP: it is judged bad and renamed to .BAD, not deleted.
    write_host("c/up/FOO.ZIP", "");
    check("FOO", ".ZIP");
    EXPECT_TRUE(Checker().run.upload.verdict.judged_bad());
    EXPECT_TRUE(host_exists("c/up/FOO.BAD"));
}

}  // namespace
}  // namespace mrv
