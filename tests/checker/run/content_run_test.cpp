// What a sysop's content settings do to real uploads, through the real
// morvante program and the real packers: unwanted files by name and by CRC,
// the insert file, the banner comment and the date, the hack list, and
// single pictures and modules against the minimums.
#include <sys/stat.h>

#include <ctime>
#include <set>
#include <sstream>

#include "config/cfg_record.h"
#include "config/packer_table.h"
#include "config/side_lists.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

constexpr std::uint32_t kOldDate = 0x1EE76000;  // 7 Jul 1995

class Content : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "the program's own text\r\n");
        write_host("c/mrv/MYBOARD.NFO", "Call the Morvante board!\r\n");
        cfg_ = defaults();
    }
    test::ProgramRun run(const std::vector<std::string>& args) {
        write_config(cfg_);
        return run_morvante(args, board_env());
    }
    // The members of an archive, as lsar lists them.
    std::set<std::string> members(const std::string& rel) {
        std::istringstream listing(test::RunProgram("/usr/bin/lsar", {host(rel)}, {}).output);
        std::set<std::string> names;
        std::string line;
        std::getline(listing, line);  // "<archive>: <format>"
        while (std::getline(listing, line)) names.insert(line);
        return names;
    }
    // Whether a member of that name (any case, in any directory) is there.
    bool holds(const std::string& rel, std::string name) {
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (std::string m : members(rel)) {
            for (auto& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (m == name || (m.size() > name.size() && m.ends_with("/" + name))) return true;
        }
        return false;
    }
    std::string log() { return read_host("c/mrv/MORVANTE.LOG"); }
    std::string debug() { return read_host("c/mrv/MORVANTE.DEB"); }
    void clear_logs() {
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        std::remove(host("c/mrv/MORVANTE.DEB").c_str());
    }
    static std::string line_of(const std::string& name_ext) {
        std::string head = "  \x10 " + name_ext;
        head.append(54 - name_ext.size(), '.');
        return head;
    }

    CfgRecord cfg_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Content, AConvertedArchiveLosesItsUnwantedFilesAndGainsTheInsert) {
    write_host("c/src/bbslist.txt", "Other boards: 555-1234\r\n");  // a host spelling in lower case
    write_host("c/src/ADVERT.NFO", "Call the other board!\r\n");
    write_host("c/src/SUB/BbsList.Txt", "More boards\r\n");
    write_host("c/src/SUB/KEEP.TXT", "part of the program\r\n");
    make("/usr/bin/arj", {"a", "-r", "-y", host("c/up/FOO.ARJ"), "README.TXT", "bbslist.txt", "ADVERT.NFO", "SUB"});
    write_host("c/mrv/UNWANTED.LST", "BBSLIST.TXT  lists of other boards\r\nADVERT.NFO\r\n");
    cfg_.RemoveUnwanted = 1;
    cfg_.UnwantedList = "C:\\MRV\\UNWANTED.LST";
    cfg_.AddInsert = 1;
    cfg_.InsertFile = "C:\\MRV\\MYBOARD.NFO";
    const auto r = run({"FOO.ARJ", "/DEB"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_FALSE(host_exists("c/up/FOO.ARJ"));
    EXPECT_TRUE(holds("c/up/FOO.ZIP", "README.TXT"));
    EXPECT_TRUE(holds("c/up/FOO.ZIP", "SUB/KEEP.TXT"));
    EXPECT_TRUE(holds("c/up/FOO.ZIP", "MYBOARD.NFO"));
    for (const char* gone : {"BBSLIST.TXT", "ADVERT.NFO"}) EXPECT_FALSE(holds("c/up/FOO.ZIP", gone)) << gone;
    // Deleted in the work tree and inserted there: the packer does neither.
    const std::string deb = debug();
    EXPECT_TRUE(Has(deb, "UID : IsInDir")) << deb;
    EXPECT_TRUE(Has(deb, "UID : DoneUnwant"));
    EXPECT_TRUE(Has(deb, "INSERTINDIR"));
    EXPECT_FALSE(Has(deb, "CHKFILE : UNWANTED"));
    EXPECT_FALSE(Has(deb, "CHKFILE : INSERT"));
    EXPECT_TRUE(Has(log(), line_of("FOO.ARJ") + "No problems detected\r\n")) << log();
}

// An archive already in the target format is not packed anew: its own
// packer deletes the unwanted names (with the list file, or one name a run
// for ARC), adds the insert, and the archive gets its old date back.
TEST_F(Content, ATargetFormatArchiveIsChangedByItsOwnPacker) {
    write_host("c/src/BBSLIST.TXT", "Other boards: 555-1234\r\n");
    write_host("c/mrv/UNWANTED.LST", "BBSLIST.TXT\r\n");
    cfg_.RemoveUnwanted = 1;
    cfg_.UnwantedList = "C:\\MRV\\UNWANTED.LST";
    cfg_.AddInsert = 1;
    cfg_.InsertFile = "C:\\MRV\\MYBOARD.NFO";
    const struct {
        const char* name;
        std::uint8_t row;
        std::string tool;
        std::vector<std::string> add;  // the tool's command to make FOO.<ext> of README.TXT and BBSLIST.TXT
    } rows[] = {
        {"ZIP", 2, "/usr/bin/zip", {"-q"}},
        {"ARJ", 1, "/usr/bin/arj", {"a", "-y"}},
        {"LZH", 3, "/usr/bin/jlha", {"aq"}},
        {"ARC", 5, "/usr/bin/arc", {"a"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string rel = std::string("c/up/FOO.") + row.name;
        std::vector<std::string> args = row.add;
        args.insert(args.end(), {host(rel), "README.TXT", "BBSLIST.TXT"});
        make(row.tool, args);
        ASSERT_TRUE(fs().set_file_time(std::string("C:\\UP\\FOO.") + row.name, kOldDate));
        cfg_.CvtPackIndex = row.row;
        clear_logs();
        const auto r = run({std::string("FOO.") + row.name, "/DEB"});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(holds(rel, "README.TXT"));
        EXPECT_FALSE(holds(rel, "BBSLIST.TXT"));
        EXPECT_EQ(members(rel).count("MYBOARD.NFO"), 1u);  // under its name alone, no host path
        EXPECT_EQ(time_of(std::string("C:\\UP\\FOO.") + row.name), kOldDate);
        const std::string deb = debug();
        EXPECT_TRUE(Has(deb, "UID : not DoneUnwant")) << deb;
        EXPECT_TRUE(Has(deb, "CHKFILE : UNWANTED"));
        EXPECT_TRUE(Has(deb, "CHKFILE : INSERT"));
        EXPECT_EQ(Has(deb, "UNWANTED1BY1 Name: BBSLIST.TXT"), row.row == 5);
        EXPECT_FALSE(Has(log(), "Unknown error")) << log();
    }
}

TEST_F(Content, AFileFoundByItsCrcAndSizeJoinsTheSysopsList) {
    const std::string advert = "Visit THE OTHER BOARD, 24h online!\r\n";
    write_host("c/src/PROMO.TXT", advert);
    write_host("c/src/KEEP.TXT", std::string(advert.size(), 'k'));  // the same size, another CRC
    make("/usr/bin/arj", {"a", "-y", host("c/up/FOO.ARJ"), "README.TXT", "PROMO.TXT", "KEEP.TXT"});
    const auto crc = test::RunProgram("/usr/bin/python3",
                                      {"-c", "import sys,zlib;print('%08X'%zlib.crc32(open(sys.argv[1],'rb').read()))",
                                       host("c/src/PROMO.TXT")},
                                      {});
    const std::string size = std::to_string(advert.size());
    // An entry to pass over, one of the same size with another CRC, then
    // the advertisement's, in lower case as an editor may have left it.
    std::string lower = crc.output.substr(0, 8);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    write_host("c/mrv/MORVANTE.CRC", size + "       00000000   \"EMPTY\"\r\n" + size + "       12345678   \"OTHER\"\r\n" +
                                         size + "       " + lower + "   \"PROMO\"\r\n");
    write_host("c/mrv/UNWANTED.LST", "BBSLIST.TXT  no line end after this one");
    cfg_.RemoveUnwanted = 1;
    cfg_.RemoveUnwantedCrc = 1;
    cfg_.AddCrcNames = 1;
    cfg_.UnwantedList = "C:\\MRV\\UNWANTED.LST";
    ASSERT_EQ(run({"FOO.ARJ"}).exit_code, 0);
    EXPECT_TRUE(holds("c/up/FOO.ZIP", "KEEP.TXT"));
    EXPECT_FALSE(holds("c/up/FOO.ZIP", "PROMO.TXT"));
    EXPECT_EQ(read_host("c/mrv/UNWANTED.LST"), "BBSLIST.TXT  no line end after this one\r\nPROMO.TXT\r\n");

    // Found again in the next upload: the list does not grow twice.
    make("/usr/bin/zip", {"-q", host("c/up/BAR.ZIP"), "README.TXT", "PROMO.TXT"});
    ASSERT_EQ(run({"BAR.ZIP"}).exit_code, 0);
    EXPECT_FALSE(holds("c/up/BAR.ZIP", "PROMO.TXT"));
    EXPECT_EQ(read_host("c/mrv/UNWANTED.LST"), "BBSLIST.TXT  no line end after this one\r\nPROMO.TXT\r\n");
}

TEST_F(Content, APasswordProtectedArchiveGetsNoInsert) {
    make("/usr/bin/arj", {"a", "-gSECRET", "-y", host("c/up/FOO.ARJ"), "README.TXT"});
    ASSERT_TRUE(fs().set_file_time("C:\\UP\\FOO.ARJ", kOldDate));
    // The sysop's ARJ row knows arj's code for an encrypted member.
    PackerTable packers = BuildDefaultPackers();
    packers.rows[1].LevelPassword = 1;
    write_host("c/mrv/MORVANTE.PKI", EncodePackerFile(packers));
    cfg_.AddInsert = 1;
    cfg_.InsertFile = "C:\\MRV\\MYBOARD.NFO";
    const std::string before = read_host("c/up/FOO.ARJ");
    const auto r = run({"FOO.ARJ"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_host("c/up/FOO.ARJ"), before);
    EXPECT_FALSE(host_exists("c/up/FOO.ZIP"));
    EXPECT_TRUE(Has(log(), line_of("FOO.ARJ") + "Password protected !\r\n")) << log();
}

// A sysop's insert file that is not there is named in the log, whichever
// way it would have gone in; the upload is checked all the same.
TEST_F(Content, AMissingInsertFileIsNamedAndTheUploadStaysGood) {
    cfg_.AddInsert = 1;
    cfg_.InsertFile = "C:\\MRV\\GONE.NFO";
    make("/usr/bin/zip", {"-q", host("c/up/FOO.ZIP"), "README.TXT"});   // changed by its own packer
    make("/usr/bin/arj", {"a", "-y", host("c/up/BAR.ARJ"), "README.TXT"});  // converted
    for (const char* arj_pkzip : {"BAR.ARJ", "FOO.ZIP"}) {
        SCOPED_TRACE(arj_pkzip);
        clear_logs();
        const auto r = run({arj_pkzip});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const std::string text = log();
        EXPECT_TRUE(Has(text, line_of(arj_pkzip) + "No problems detected\r\n")) << text;
        EXPECT_TRUE(Has(text, "    ! Insert file C:\\MRV\\GONE.NFO not ")) << text;
    }
    EXPECT_TRUE(holds("c/up/FOO.ZIP", "README.TXT"));
    EXPECT_TRUE(holds("c/up/BAR.ZIP", "README.TXT"));
}

TEST_F(Content, TheBannerCommentAndTheDates) {
    write_host("c/mrv/BANNER.TXT", "Checked by the Morvante board\r\n");
    cfg_.StampBanner = 1;
    cfg_.BannerFile = "C:\\MRV\\BANNER.TXT";
    // ZIP takes its comment through the command processor, ARJ with "-Z".
    make("/usr/bin/zip", {"-q", host("c/up/FOO.ZIP"), "README.TXT"});
    make("/usr/bin/arj", {"a", "-y", host("c/up/BAR.ARJ"), "README.TXT"});
    cfg_.CvtPackIndex = 0;  // both stay as they are
    for (const char* name : {"FOO.ZIP", "BAR.ARJ"}) ASSERT_TRUE(fs().set_file_time(std::string("C:\\UP\\") + name, kOldDate));
    ASSERT_EQ(run({"*.*"}).exit_code, 0);
    EXPECT_TRUE(Has(test::RunProgram("/usr/bin/unzip", {"-z", host("c/up/FOO.ZIP")}, {}).output, "Checked by the Morvante board"));
    EXPECT_TRUE(Has(test::RunProgram("/usr/bin/arj", {"l", host("c/up/BAR.ARJ")}, {}).output, "Checked by the Morvante board"));
    EXPECT_EQ(time_of("C:\\UP\\FOO.ZIP"), kOldDate);
    EXPECT_EQ(time_of("C:\\UP\\BAR.ARJ"), kOldDate);

    // TouchFiles (here "/T:+"): the archive carries the date of its check.
    std::remove(host("c/up/MV-UAC.DAT").c_str());
    const std::time_t started = std::time(nullptr);
    ASSERT_EQ(run({"FOO.ZIP", "/T:+"}).exit_code, 0);
    struct stat st {};
    ASSERT_EQ(stat(host("c/up/FOO.ZIP").c_str(), &st), 0);
    EXPECT_GE(st.st_mtime, started - 2);
}

TEST_F(Content, TheHackListRefusesKnownReleases) {
    write_host("c/mrv/HACK.LST", ";DEMO is a comment\r\nTEST\r\nOLD,old release,XX\r\nNEW,new release,YY\r\nEMPTY,\r\n");
    cfg_.HackListPath = "C:\\MRV\\HACK.LST";
    cfg_.HackFlags[0] = "XX";
    cfg_.HackFlags[1] = "ZZ";
    const struct {
        const char* upload;
        int exit_code;
        const char* log_line;  // behind the upload's name and dots
        const char* ends_as;   // the file afterwards
        const char* then;      // a second log line for it, or nullptr
    } cases[] = {
        {"DEMO.ZIP", 0, "No problems detected", "c/up/DEMO.ZIP", nullptr},
        {"TEST.ARJ", 1, ".........in HackList", "c/up/TEST.BAD", nullptr},
        {"OLD.ZIP", 1, "....in HackList [XX]", "c/up/OLD.BAD", nullptr},
        // Listed, but its flags are not refused: checked as any other.
        {"NEW.ZIP", 0, "....in HackList [YY]", "c/up/NEW.ZIP", "No problems detected"},
        {"EMPTY.ZIP", 1, ".........in HackList", "c/up/EMPTY.BAD", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upload);
        const std::string upload = c.upload;
        if (upload.ends_with(".ARJ")) {
            make("/usr/bin/arj", {"a", "-y", host("c/up/" + upload), "README.TXT"});
        } else {
            make("/usr/bin/zip", {"-q", host("c/up/" + upload), "README.TXT"});
        }
        clear_logs();
        const auto r = run({upload});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        std::string lines = line_of(upload) + c.log_line + "\r\n";
        if (c.then) lines += line_of(upload) + c.then + "\r\n";
        EXPECT_TRUE(Has(log(), lines)) << log();
        EXPECT_TRUE(host_exists(c.ends_as));
    }

    // A missing list is reported and refuses nothing.
    cfg_.HackListPath = "C:\\MRV\\NONE.LST";
    make("/usr/bin/zip", {"-q", host("c/up/TEST.ZIP"), "README.TXT"});
    clear_logs();
    EXPECT_EQ(run({"TEST.ZIP"}).exit_code, 0);
    EXPECT_TRUE(Has(log(), "! =Error opening HACKLIST=\r\n" + line_of("TEST.ZIP") + "No problems detected\r\n")) << log();
}

TEST_F(Content, PicturesAndModulesMeetTheMinimums) {
    cfg_.MinGifWidth = 640;
    cfg_.MinGifHeight = 480;
    cfg_.MinGifColors = 256;
    cfg_.MinPcxWidth = 640;
    cfg_.MinPcxHeight = 480;
    cfg_.BaseFlags |= base_flag::GifDesc | base_flag::PcxDesc | base_flag::ModDesc;
    cfg_.XfdDoor = 1;
    const struct {
        const char* upload;
        std::string bytes;
        int exit_code;
        const char* log_line;
        const char* ends_as;
    } cases[] = {
        {"BIG.GIF", test::GifFile("GIF87a", 640, 480, 0xF7), 0, ".....(640x480x256)", "c/up/BIG.GIF"},
        {"NEW.GIF", test::GifFile("GIF89a", 800, 600, 0x07), 0, ".....(800x600x256)", "c/up/NEW.GIF"},
        {"NARROW.GIF", test::GifFile("GIF89a", 639, 480, 0xF7), 1, "....low resolution !", "c/up/NARROW.BAD"},
        {"CUT.GIF", test::GifFile("GIF87a", 640, 480, 0xF7).substr(0, 12), 1, "....not a GIF-File !", "c/up/CUT.BAD"},
        {"VGA.PCX", test::PcxFile(4, 1, 0, 0, 799, 599), 0, ".....VGA (800x480)", "c/up/VGA.PCX"},
        {"MCGA.PCX", test::PcxFile(1, 8, 0, 0, 639, 479), 1, "....low resolution !", "c/up/MCGA.BAD"},
        {"SONG.MOD", test::ModFile("Space Debris", 42, "M.K.", 185000), 0, ".....OK", "c/up/SONG.MOD"},
        {"SHORT.MOD", test::ModFile("Short", 1, "M.K.", 1083), 1, "....not a MOD-File !", "c/up/SHORT.BAD"},
    };
    std::string files_bbs;
    for (const auto& c : cases) files_bbs += std::string(c.upload) + "  The upload\r\n";
    write_host("c/up/FILES.BBS", files_bbs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upload);
        write_host(std::string("c/up/") + c.upload, c.bytes);
        clear_logs();
        const auto r = run({c.upload});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_TRUE(Has(log(), line_of(c.upload) + c.log_line + "\r\n")) << log();
        EXPECT_TRUE(host_exists(c.ends_as));
    }
    // The accepted ones carry their description in FILES.BBS (a picture's
    // in front of the old text, a module's in its place) and in the Xfd
    // door's FILEDOOR.XS3.
    const std::string list = read_host("c/up/FILES.BBS");
    EXPECT_TRUE(Has(list, "BIG.GIF      (640x480x256) The upload\r\n")) << list;
    EXPECT_TRUE(Has(list, "VGA.PCX      VGA (800x480) The upload\r\n")) << list;
    EXPECT_TRUE(Has(list, "SONG.MOD     Space Debris         S:31 P:42  180k\r\n")) << list;
    EXPECT_TRUE(Has(list, "NARROW.GIF  The upload\r\n")) << list;  // refused: as it was
    std::string block = "BIG.GIF\r\n(640x480x256)\r\n";
    for (int i = 0; i < 8; ++i) block += "\r\n";
    EXPECT_TRUE(Has(read_host("c/up/FILEDOOR.XS3"), block));

    // With VerifyArchive on, a file that is not of its kind is only reported.
    cfg_.VerifyArchive = 1;
    write_host("c/up/FAKE.GIF", "not a picture at all");
    clear_logs();
    EXPECT_EQ(run({"FAKE.GIF"}).exit_code, 0);
    EXPECT_TRUE(Has(log(), line_of("FAKE.GIF") + "....not a GIF-File !\r\n")) << log();
    EXPECT_TRUE(host_exists("c/up/FAKE.GIF"));
}

}  // namespace
}  // namespace mrv
