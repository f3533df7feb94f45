// The editor's command line: "Name=value" assignments with the checks of
// the pages, and --show / --set on real files through the real program.
#include "editor/cfg_script.h"

#include <csignal>

#include <sys/stat.h>

#include "config/value_check.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// Each test gets temp drives whose C: holds a vir directory, a long-named directory and a logo
// file, so the path checks have real targets; image_ and packers_ start as the built-in defaults.
class SetValues : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        make_host_dir("c/bbs/vir");
        make_host_dir("c/Long Directory Name");
        write_host("c/bbs/logo.txt", "logo");
    }
    CfgImage image_ = CfgRecord::Defaults().Encode();
    PackerTable packers_ = BuildDefaultPackers();
};

// Assignments are refused or kept as a whole. A refusal is matched only by the start of its
// reason, so trailing detail may vary.
TEST_F(SetValues, EachKindOfFieldTakesItsFormsAndRefusesTheRest) {
    struct Case {
        std::string assignment;
        std::string shown;  // --show's value afterwards; empty when refused
        std::string why;    // the start of the reason when refused
    };
    // Names and words ignore case ("virusscan", "off"). A negative number is "not a number" rather
    // than out of range. BaseFlags takes names joined by + and shows them joined by commas, so 255
    // lists all eight bits. UTF-8 text is stored in code page 437: ü has a byte there, € has none,
    // and the note sign maps to byte 0D, which counts as a control character. CvtPackIndex also
    // takes an extension ("arj" gives row 1) or "---" for 0. Reserved bytes take pairs of hex
    // digits, so "7" is refused.
    const std::vector<Case> cases = {
        {"VirusScan=off", "0", ""},
        {"virusscan=1", "1", ""},
        {"VirusScan=2", "", "not 0 or 1"},
        {"ComPort=8", "8", ""},
        {"ComPort=9", "", "not in 0..8"},
        {"ComPort=-1", "", "not a number"},
        {"MinGifWidth=65535", "65535", ""},
        {"MinGifWidth=65536", "", "not in 0..65535"},
        {"CheckDepth=255", "", "not in 0..254"},
        {"BaseMode=16", "16", ""},
        {"BaseMode=3", "", "not one of 1, 2, 4, 8, 16, 32"},
        {"DatAttr=34", "34", ""},
        {"BaseFlags=UpdateBase+GifDesc", "UpdateBase,GifDesc", ""},
        {"BaseFlags=none", "none", ""},
        {"BaseFlags=255", "UpdateBase,BackupFilesBbs,SlowNewScan,ReadFileIdDiz,ReadDescSdi,GifDesc,PcxDesc,ModDesc", ""},
        {"BaseFlags=Fast", "", "unknown bit \"Fast\""},
        {"LongDescChar=|", "|", ""},
        {"LongDescChar=ab", "", "not one character"},
        {"DizTag=Gepr\xC3\xBC" "ft von Morvante", "Gepr\xC3\xBC" "ft von Morvante", ""},
        {"DizTag=" + std::string(46, 'x'), "", "too long for its field (45 characters)"},
        {"DizTag=5 \xE2\x82\xAC", "", "holds a character code page 437 does not have"},
        {"DummyDescription=\xE2\x99\xAA", "", "holds the control character <0D>"},
        {"HackFlags2=ab", "AB", ""},
        {"HackFlags2=abcd", "", "too long for its field (3 characters)"},
        {"FilesBbsName=files.lst", "FILES.LST", ""},
        {"FilesBbsName=", "", "empty"},
        {"FilesBbsName=MY FILES", "", "not a DOS file name"},
        {"PFilesBbsName=", "", ""},
        {"TmpDrive=d", "D:", ""},
        {"TmpDrive=Q:", "", "drive Q: is not mapped"},
        {"TmpDrive=CD", "", "not a drive letter and a colon"},
        {"CvtPackIndex=arj", "1", ""},
        {"CvtPackIndex=---", "0", ""},
        {"CvtPackIndex=12", "", "names an empty packer row"},
        {"CvtPackIndex=21", "", "beyond the packer table"},
        {"CvtPackIndex=RAR", "", "no row of the packer table has the extension \"RAR\""},
        {"VirDir=c:\\bbs\\vir\\", "C:\\BBS\\VIR", ""},
        {"VirDir=C:\\BBS\\NOPE", "", "the directory does not exist"},
        {"VirDir=", "", ""},
        {"BadDir=C:\\", "C:", ""},
        {"BannerFile=C:\\BBS\\LOGO.TXT", "C:\\BBS\\LOGO.TXT", ""},
        {"BannerFile=C:\\BBS\\GONE.TXT", "", "no such file"},
        {"BannerFile=C:\\BBS", "", "names a directory, not a file"},
        {"LogFile=C:\\BBS\\NODE1.LOG", "C:\\BBS\\NODE1.LOG", ""},
        {"LogFile=C:\\NODIR\\NODE1.LOG", "", "the directory does not exist"},
        {"LogFile=C:\\BBS\\VIR", "", "names a directory, not a file"},
        {"Reserved1125=7f", "7f", ""},
        {"Reserved1125=7", "", "not up to 1 bytes in hexadecimal"},
        {"Colour=1", "", "no such field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        // A copy for each case, so the comparison with image_ on refusal is meaningful.
        CfgImage image = image_;
        const auto a = ParseAssignment(c.assignment);
        // Every text here has the Name=value form, even "FilesBbsName=" and "Colour=1"; any
        // refusal comes from ApplyAssignment.
        ASSERT_TRUE(a);
        const auto why = ApplyAssignment(image, *a, packers_);
        if (c.why.empty()) {
            ASSERT_FALSE(why) << *why;
            // Reads the stored value back through the field table, so upper-casing, drive
            // completion and backslash trimming show up here.
            EXPECT_EQ(ShowFieldValue(image, *FindCfgField(a->name)), c.shown);
        } else {
            ASSERT_TRUE(why);
            EXPECT_EQ(why->substr(0, c.why.size()), c.why);
            EXPECT_EQ(image, image_);  // a refused value changes nothing
        }
    }
}

TEST_F(SetValues, HostPathsAreTakenByTheirDosNames) {
    // An absolute host path under a mapped drive is stored as its DOS path on that drive letter.
    const auto dir = ApplyAssignment(image_, {"VirDir", host("c/bbs/vir")}, packers_);
    ASSERT_FALSE(dir) << *dir;
    EXPECT_EQ(ShowFieldValue(image_, *FindCfgField("VirDir")), "C:\\BBS\\VIR");
    // A long host name appears under its DOS alias.
    ASSERT_FALSE(ApplyAssignment(image_, {"BadDir", host("c/Long Directory Name")}, packers_));
    // Only the start of the alias is fixed by the test; the rest is left to the drive mapping.
    EXPECT_EQ(ShowFieldValue(image_, *FindCfgField("BadDir")).substr(0, 6), "C:\\LON");
}

// Splits at the first '=' ("/A=B" stays whole), trims blanks before it, and drops only one blank
// after it. This is the "Name = value" form that --show prints, so its lines parse back.
TEST(ParseAssignment, ArgumentAndShowForms) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"DizTag=Hallo", "DizTag", "Hallo"},
        {"DizTag = Hallo", "DizTag", "Hallo"},
        {"DizTag =  two blanks", "DizTag", " two blanks"},  // one blank belongs to " = "
        {"DizTag= kept", "DizTag", " kept"},
        {"HackFlags1 = ", "HackFlags1", ""},
        {"ScannerParams=/A=B", "ScannerParams", "/A=B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = ParseAssignment(c.text);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->name, c.name);
        EXPECT_EQ(a->value, c.value);
    }
    // No '=' at all, or an empty name, gives no assignment.
    EXPECT_FALSE(ParseAssignment("NoEquals"));
    EXPECT_FALSE(ParseAssignment("=value"));
}

// The real program on real files.
class MrvcfgScript : public test::TempDrives {
protected:
    // Creates every file and directory that EveryFieldChanged names, including the scanner at
    // C:\BIN\VIRSCAN, so its path values pass the existence checks.
    void SetUp() override {
        TempDrives::SetUp();
        make_host_dir("c/mrv");
        make_host_dir("c/bbs/vir");
        make_host_dir("c/bbs/bad");
        make_host_dir("d/tmp");
        for (const char* f : {"c/bbs/logo.txt", "c/bbs/insert.txt", "c/bbs/unwanted.lst", "c/bbs/hack.col",
                              "c/bbs/dummy.lst", "c/bin/virscan"}) {
            write_host(f, "x");
        }
    }
    // C: and D: map to host directories, MRV_HOME is the configuration directory, and the program
    // starts in C:'s host directory. insert does not replace keys already present, so extra can
    // add variables but cannot change these three.
    test::ProgramRun run(const std::vector<std::string>& args, const std::string& input = "",
                         std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> env = {{"MRV_DRIVES", "C=" + host("c") + ";D=" + host("d")},
                                                  {"MRV_HOME", host("c/mrv")},
                                                  {"PATH", "/usr/bin:/bin"}};
        env.insert(extra.begin(), extra.end());
        if (input.empty()) return test::RunProgram(MRVCFG_BIN, args, env, host("c"));
        write_host("input.txt", input);
        // exec lets the program take the shell's place, so the exit status reported is the
        // program's own; standard input comes from the written file.
        std::string command = "exec " + std::string(MRVCFG_BIN);
        for (const auto& a : args) command += " '" + a + "'";
        command += " < '" + host("input.txt") + "'";
        return test::RunProgram("/bin/sh", {"-c", command}, env, host("c"));
    }
    void write_image(std::string_view rel, const CfgImage& image) {
        write_host(rel, std::string(image.begin(), image.end()));
    }
};

// A record with every field away from its default, built from the layout
// table with offsets of its own.
CfgImage EveryFieldChanged() {
    // The image starts all zero, so bytes after each text and every field not set below stay zero.
    CfgImage i{};
    auto text = [&](std::size_t offset, std::string_view t) {
        i[offset] = static_cast<std::uint8_t>(t.size());
        std::copy(t.begin(), t.end(), i.begin() + static_cast<std::ptrdiff_t>(offset + 1));
    };
    i[3] = 0x4D;  // reserved bytes are carried too
    text(35, "D:");
    text(38, "\\OTHER.$$$");
    // VirusScan off; its default is 1.
    i[294] = 0;
    text(295, "C:\\BIN\\VIRSCAN");
    text(375, "/ALL /SUB");
    i[631] = 1;
    text(632, "C:\\BBS\\LOGO.TXT");
    i[712] = 1;
    text(713, "C:\\BBS\\INSERT.TXT");
    text(793, "C:\\BBS\\NODE.LOG");
    text(873, "C:\\BBS\\VIR");
    text(953, "C:\\BBS\\BAD");
    i[1033] = 1;
    i[1034] = 0;
    i[1035] = 34;
    i[1036] = 0;
    i[1037] = 4;
    i[1038] = 1;
    text(1039, "C:\\BBS\\UNWANTED.LST");
    i[1119] = 1;
    i[1120] = 0x66;
    i[1121] = 16;
    // Zero here and at 1126, 1127, 1144 and 1145 turns off flags whose default is 1.
    i[1122] = 0;
    i[1123] = 1;
    i[1124] = 3;
    i[1125] = 0x11;
    i[1126] = 0;
    i[1127] = 0;
    i[1128] = 1;
    i[1129] = 1;
    // Seven two-byte values at 1130..1142, each low byte from its offset and high byte 1; for
    // example 1130 & 0xFF = 0x6A gives 0x016A = 362.
    for (std::size_t o = 1130; o < 1144; o += 2) {
        i[o] = static_cast<std::uint8_t>(o & 0xFF);
        i[o + 1] = 0x01;
    }
    i[1144] = 0;
    i[1145] = 0;
    i[1146] = '|';
    text(1147, "FILES.LST");
    i[1160] = '(';
    i[1161] = ')';
    // Split into two literals because a hex escape would otherwise take the following 'f' as one
    // more digit.
    text(1162, "Gepr\x81" "ft: Morvante");
    i[1208] = 1;
    i[1209] = 1;
    i[1210] = 1;
    i[1211] = 1;
    // Three code-page bytes at HiBitKeep, shorter than the default's seven.
    text(1212, "\x84\x94\x81");
    text(1233, "NEW.LST");
    i[1246] = 1;
    i[1247] = 1;
    i[1248] = 45;
    i[1249] = 0;
    i[1250] = 1;
    text(1251, "C:\\BBS\\DUMMY.LST");
    // Blanks at both ends, so the round trip must keep leading and trailing blanks of a text.
    text(1331, "  Ohne Beschreibung  ");
    i[1377] = 1;
    i[1378] = 1;
    text(1379, "C:\\BBS\\HACK.COL");
    i[1459] = 3;
    i[1460] = 4;
    // A nonzero reserved byte far from the named fields; --show prints reserved bytes only when
    // nonzero, so it must carry this one.
    i[2000] = 0xA5;
    // HackFlags1..10 at 3845 + 4n: even n get "X0", "X2" and so on, odd n get "ZZ"; the last one
    // sits at 3881.
    for (std::size_t n = 0; n < 10; ++n) text(3845 + 4 * n, n % 2 ? "ZZ" : "X" + std::to_string(n));
    return i;
}

// For the defaults and for the changed record, --show output fed to --set on a new file must
// rebuild the source byte for byte, so --show must print every value needed to rebuild the file.
TEST_F(MrvcfgScript, ShowFedToSetReproducesTheFile) {
    const CfgImage changed = EveryFieldChanged();
    // A problem in the changed record would bring warnings or a refusal, and the round trip would
    // fail for the wrong reason.
    ASSERT_TRUE(CheckCfgValues(changed, BuildDefaultPackers()).empty());
    for (const CfgImage& image : {CfgRecord::Defaults().Encode(), changed}) {
        write_image("c/mrv/SOURCE.CFG", image);
        const auto shown = run({"--show", "SOURCE"});
        ASSERT_EQ(shown.exit_code, 0) << shown.output;
        // "-" reads assignments from standard input; the lower-case name "copy" is saved as
        // COPY.CFG in MRV_HOME.
        const auto set = run({"--set", "-", "--file", "copy"}, shown.output);
        ASSERT_EQ(set.exit_code, 0) << set.output << shown.output;
        EXPECT_NE(set.output.find("Saved C:\\MRV\\COPY.CFG"), std::string::npos) << set.output;
        EXPECT_EQ(read_host("c/mrv/COPY.CFG"), read_host("c/mrv/SOURCE.CFG")) << shown.output;
        // Removed so the next pass writes a new file instead of writing over this one.
        std::remove(host("c/mrv/COPY.CFG").c_str());
    }
}

// With no name, --show reads MORVANTE.CFG and prints texts from code page 437 as UTF-8. Problems
// only warn, so the exit code stays 0; a named file that does not exist gives 2.
TEST_F(MrvcfgScript, ShowPrintsNamesAndUtf8AndWarnsOnStandardError) {
    CfgImage image = CfgRecord::Defaults().Encode();
    image[CfgRecord::Offset::BaseMode] = 3;
    write_image("c/mrv/MORVANTE.CFG", image);
    const auto r = run({"--show"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find("DummyDescription = Keine Beschreibung verfügbar\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("HiBitKeep = äÄöÖüÖß\n"), std::string::npos);
    EXPECT_NE(r.output.find("BaseFlags = UpdateBase,ReadFileIdDiz,ReadDescSdi,ModDesc\n"), std::string::npos);
    EXPECT_EQ(r.output.find("Reserved"), std::string::npos);  // zero: not shown
    EXPECT_NE(r.output.find("mrvcfg: warning: MORVANTE.CFG: BaseMode = 3: not one of 1, 2, 4, 8, 16, 32"),
              std::string::npos);
    EXPECT_EQ(run({"--show", "NOTHERE"}).exit_code, 2);
}

// Each refused call exits with 2 and leaves the file byte for byte. One refused assignment also
// discards the others given with it, as ComPort=2 shows.
TEST_F(MrvcfgScript, RefusedValuesLeaveTheFileAsItWas) {
    write_image("c/mrv/MORVANTE.CFG", CfgRecord::Defaults().Encode());
    const std::string before = read_host("c/mrv/MORVANTE.CFG");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--set", "ComPort=2", "BaseMode=3"}, "mrvcfg: BaseMode=3: not one of 1, 2, 4, 8, 16, 32; nothing saved"},
        {{"--set", "Nonsense=1"}, "mrvcfg: Nonsense=1: no such field"},
        {{"--set", "DizTag=" + std::string(50, 'y')}, "too long for its field (45 characters)"},
        {{"--set", "Semaphores=1"}, "mrvcfg: Semaphores = 1: on while MultiLine is off"},
        {{"--set", "ComPort"}, "\"ComPort\" is not Name=value"},
        {{"--set"}, "--set needs at least one Name=value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = run(c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), before);
    }
    // Semaphores=1, refused alone above, passes with MultiLine=1 in the same call, so the pair
    // rules judge the finished record rather than each assignment.
    const auto ok = run({"--set", "MultiLine=1", "Semaphores=1", "VirDir=" + host("c/bbs/vir")});
    ASSERT_EQ(ok.exit_code, 0) << ok.output;
    const std::string after = read_host("c/mrv/MORVANTE.CFG");
    EXPECT_EQ(after[CfgRecord::Offset::Semaphores], 1);
    // "C:\BBS\VIR" has 10 characters, hence length byte 0x0A.
    EXPECT_EQ(after.substr(CfgRecord::Offset::VirDir, 11), std::string("\x0A") + "C:\\BBS\\VIR");
}

TEST_F(MrvcfgScript, ANewFileStartsFromTheBuiltInRecord) {
    // A host path with a lower-case name is saved under the upper-case DOS name NODE2.CFG.
    const auto r = run({"--set", "ComPort=0", "--file", host("c/mrv") + "/node2.cfg"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    CfgImage expected = CfgRecord::Defaults().Encode();
    expected[CfgRecord::Offset::ComPort] = 0;
    const std::string written = read_host("c/mrv/NODE2.CFG");
    ASSERT_EQ(written.size(), CfgRecord::kSize);
    // The scanner found on the PATH completes the built-in record, as in the
    // checker when no file exists; everything else is the default.
    CfgImage got;
    std::copy(written.begin(), written.end(), got.begin());
    const CfgField& scanner = *FindCfgField("ScannerPath");
    // The default ScannerPath is empty, so blanking it keeps the comparison independent of what
    // PATH offered.
    SetFieldText(got, scanner, "");
    EXPECT_EQ(got, expected);
}

// A crash in the middle of a save: the process is killed (SIGKILL, nothing
// runs after it) while writing the temp file, before committing it, and
// before renaming it; the old file must be there, whole.
TEST_F(MrvcfgScript, AKillDuringSaveLeavesTheOldFile) {
    write_image("c/mrv/MORVANTE.CFG", CfgRecord::Defaults().Encode());
    const std::string before = read_host("c/mrv/MORVANTE.CFG");
    for (const char* at : {"write", "fsync", "rename"}) {
        SCOPED_TRACE(at);
        // The preloaded shim kills the process at the step named in MRV_TEST_CRASH_AT. The ASan
        // link-order check is turned off because the shim is loaded ahead of the sanitizer
        // runtime.
        const auto r = run({"--set", "ComPort=5"}, "",
                           {{"LD_PRELOAD", CRASH_SHIM}, {"MRV_TEST_CRASH_AT", at},
                            {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
        EXPECT_EQ(r.exit_code, -1) << r.output;  // killed, not exited
        EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), before);
    }
    // The next save goes through over what the crash left behind.
    const auto r = run({"--set", "ComPort=5"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG")[CfgRecord::Offset::ComPort], 5);
    // The temp file is MORVANTE.$$$ beside the target; a completed save leaves none behind, even
    // after crashed runs.
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.$$$"));
}

TEST_F(MrvcfgScript, AFailedWriteSaysSoAndKeepsTheOldFile) {
    write_image("c/mrv/MORVANTE.CFG", CfgRecord::Defaults().Encode());
    const std::string before = read_host("c/mrv/MORVANTE.CFG");
    // A directory under the temp file's name makes its creation fail, which the program reports as
    // DOS error 5.
    make_host_dir("c/mrv/MORVANTE.$$$");  // the temp file cannot be made
    const auto r = run({"--set", "ComPort=5"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("mrvcfg: cannot save C:\\MRV\\MORVANTE.CFG: DOS error 5"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the old file is unchanged"), std::string::npos);
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), before);
}

TEST_F(MrvcfgScript, HelpVersionAndNoTerminal) {
    const auto help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find("mrvcfg --set Name=value"), std::string::npos);
    EXPECT_NE(run({"--version"}).output.find("MRVCFG 4.0"), std::string::npos);
    // RunProgram gives the program no terminal, so the screen editor refuses with exit code 2; an
    // unknown option also gives 2.
    const auto screen = run({});
    EXPECT_EQ(screen.exit_code, 2);
    EXPECT_NE(screen.output.find("the editor needs a terminal"), std::string::npos) << screen.output;
    EXPECT_EQ(run({"--frobnicate"}).exit_code, 2);
}

}  // namespace
}  // namespace mrv
