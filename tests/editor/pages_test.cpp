// The editor's pages and main menu on the in-memory screen, driven by
// scripted keys.
#include "config/read_config.h"
#include "editor/cfg_files.h"
#include "editor/main_menu.h"
#include "editor/option_pages.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;
constexpr int kUp = 72, kDown = 80, kRight = 77;

class Editor : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        make_host_dir("c/mrv");
        make_host_dir("c/bbs/vir");
        state_.config.HomeDir = "C:\\MRV\\";
        state_.config.CfgFileName = "C:\\MRV\\MORVANTE.CFG";
    }
    CfgRecord& cfg() { return state_.config.cfg; }
    void keys(std::initializer_list<int> k) { script_->keys(k); }
    void down(int n = 1) {
        for (int i = 0; i < n; ++i) script_->ext(kDown);
    }
    void up(int n = 1) {
        for (int i = 0; i < n; ++i) script_->ext(kUp);
    }
    void type(std::string_view text) { script_->text(text); }
    void shot() { script_->snapshot(); }
    // Whether snapshot n shows the text on some row.
    bool shows(std::size_t n, std::string_view text) {
        if (n >= script_->shots.size()) return false;
        for (const auto& row : script_->shots[n]) {
            if (row.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::string cfg_file(std::string_view rel) { return read_host(rel); }
    static std::string Bytes(const CfgRecord& r) {
        const auto image = r.Encode();
        return std::string(image.begin(), image.end());
    }

    test::ConsoleScript script_;
    EditorState state_;
};

TEST_F(Editor, GlobalPageCyclesTogglesAndKeepsSemaphoresWithMultiLine) {
    down(3);
    keys({kEnter});
    shot();
    keys({kEnter});
    shot();
    keys({kEnter});
    shot();
    // Semaphores stay off while MultiLine is off; MultiLine off clears them.
    down(5);
    keys({kEnter});
    shot();
    up();
    keys({kEnter});
    down();
    keys({kEnter});
    shot();
    up();
    keys({kEnter, kEsc});
    GlobalPage(state_);
    EXPECT_TRUE(shows(0, "Verstecke DAT     OS2"));
    EXPECT_TRUE(shows(1, "Verstecke DAT        "));
    EXPECT_TRUE(shows(2, "Verstecke DAT     DOS"));
    EXPECT_TRUE(shows(3, "Semaphoren benutzen  "));
    EXPECT_TRUE(shows(4, "MultiLine-Check     \xFE"));
    EXPECT_TRUE(shows(4, "Semaphoren benutzen \xFE"));
    EXPECT_TRUE(shows(0, "Schneller New-Scan  \xFE"));  // SlowNewScan clear: the fast scan is on
    EXPECT_EQ(cfg().DatAttr, 2);
    EXPECT_EQ(cfg().MultiLine, 0);
    EXPECT_EQ(cfg().Semaphores, 0);
    EXPECT_TRUE(state_.CfgChanged);
}

TEST_F(Editor, GlobalPagePortDialogZoomAndAnsi) {
    keys({kEnter, kEnter, kEsc});  // the colour editor is not in this version: a box, a key
    GlobalPage(state_);
    EXPECT_FALSE(state_.CfgChanged);
    Toolkit().ZoomOn = true;
    down();
    keys({kEnter});  // zoom off, at once
    down(4);
    keys({kEnter, '5', '9', kEsc});
    down();
    keys({kEnter, kEnter, kEsc});  // Auto -> ASCII -> ANSI
    GlobalPage(state_);
    EXPECT_EQ(cfg().ZoomWindows, 0);
    EXPECT_FALSE(Toolkit().ZoomOn);
    EXPECT_EQ(cfg().ComPort, 5);
    EXPECT_EQ(cfg().AnsiMode, 1);
}

TEST_F(Editor, CheckDepthIsCappedAndEscKeepsIt) {
    up();  // row 10
    keys({kEnter, kBackspace});
    type("300");
    keys({kEnter});
    shot();
    keys({kEsc});
    CheckOptionsPage(state_);
    EXPECT_EQ(cfg().CheckDepth, 254);
    EXPECT_TRUE(shows(0, "  Check Tiefe :      254 "));
    up();
    keys({kEnter, '7', kEsc, kEsc});
    CheckOptionsPage(state_);
    EXPECT_EQ(cfg().CheckDepth, 254);
    keys({kEnter, kEsc});  // row 1: the virus scan off
    CheckOptionsPage(state_);
    EXPECT_EQ(cfg().VirusScan, 0);
}

TEST_F(Editor, ConversionPackerCyclesThroughNamedRows) {
    for (std::size_t row : {3u, 4u, 6u, 7u, 8u, 9u}) state_.config.packers.rows[row] = PackerEntry{};
    cfg().CvtPackIndex = 1;
    for (int i = 0; i < 4; ++i) {
        keys({kEnter});
        shot();
    }
    keys({kEsc});
    RepackPage(state_);
    const char* expected[] = {"ZIP", "ARC", "---", "ARJ"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shows(i, std::string(" Umpacken nach             ") + expected[i]));
    }
    EXPECT_EQ(cfg().CvtPackIndex, 1);
    EXPECT_FALSE(shows(0, "Packer not in PATH !"));
}

TEST_F(Editor, AConversionPackerNotOnThePathIsSaidAndStaysChosen) {
    state_.config.packers.rows[3].PackProgram = "NOSUCH.EXE";
    keys({kEnter});
    shot();
    keys({kEnter, kEsc});
    RepackPage(state_);
    EXPECT_TRUE(shows(0, "Packer not in PATH !"));
    EXPECT_EQ(cfg().CvtPackIndex, 3);  // from ZIP (2) on to LZH
    // The table keeps the names as they were typed.
    EXPECT_EQ(state_.config.packers.rows[1].PackProgram.view(), "ARJ.EXE");
    EXPECT_EQ(state_.config.packers.rows[3].PackProgram.view(), "NOSUCH.EXE");
}

TEST_F(Editor, RejectNumbersAndHackFlags) {
    keys({kEnter, kBackspace});
    type("640");
    keys({kEnter});
    down(6);
    keys({kEnter, kBackspace});
    type("99999");
    keys({kEnter});
    down();
    keys({kEnter, kEnter});  // the hack flag window, flag 1
    type("abc");
    keys({kEnter});
    shot();
    keys({kEsc, kEsc});
    RejectPage(state_);
    EXPECT_EQ(cfg().MinGifWidth, 640);
    EXPECT_EQ(cfg().MinModPatterns, 65535);
    EXPECT_EQ(cfg().HackFlags[0].view(), "ABC");
    EXPECT_TRUE(shows(0, " ABC"));
}

TEST_F(Editor, DescriptionNamesAreUpperCasedAndChecked) {
    keys({kEnter, kBackspace});
    type("files.lst");
    keys({kEnter});
    down();
    keys({kEnter, kBackspace});
    type("a b");
    keys({kEnter});
    shot();
    keys({kEnter});
    down(3);
    keys({kEnter, kBackspace, kEnter});  // an empty counter character keeps the old one
    up(5);  // row 5 -> 1 -> 17: the tag line
    keys({kEnter});
    type(" X");
    keys({kEnter, kEsc});
    DescriptionsPage(state_);
    EXPECT_EQ(cfg().FilesBbsName.view(), "FILES.LST");
    EXPECT_TRUE(shows(0, "Nicht \x81" "bernommen: not a DOS file name"));
    EXPECT_EQ(cfg().PFilesBbsName.view(), "PFILES.BBS");
    EXPECT_EQ(cfg().DlCounterStart, '[');
    EXPECT_EQ(cfg().DizTag.view(), " XThis DIZ was inserted by Morvante :)");
}

TEST_F(Editor, DirectoriesTypedPickedAndTheDrive) {
    write_host("c/mrv/logo.txt", "logo");
    cfg().VirDir = "C:\\OLD";
    keys({kEnter, kEnter});  // the picker starts in HomeDir; LOGO.TXT is its first entry
    up(3);                   // Vir-Dir
    keys({kEnter, kBackspace});
    type("c:\\bbs\\nope");
    keys({kEnter});
    shot();
    keys({kEnter, kEnter, kBackspace});
    type("c:\\bbs\\vir\\");
    keys({kEnter});
    down();  // Bad-Dir: emptied
    keys({kEnter, kBackspace, kEnter});
    down();  // Tmp-Drv.: C D Z; Right, Enter takes D
    keys({kEnter});
    script_->ext(kRight);
    keys({kEnter, kEsc});
    cfg().BadDir = "C:\\BAD";
    DirectoriesPage(state_);
    EXPECT_EQ(cfg().BannerFile.view(), "C:\\MRV\\LOGO.TXT");
    EXPECT_TRUE(shows(0, "Verzeichnis existiert nicht: c:\\bbs\\nope"));
    EXPECT_EQ(cfg().VirDir.view(), "C:\\BBS\\VIR");
    EXPECT_EQ(cfg().BadDir.view(), "");
    EXPECT_EQ(cfg().TmpDrive.view(), "D:");
    // Esc in the drive window keeps the drive.
    up();
    keys({kEnter});
    script_->ext(kRight);
    keys({kEsc, kEsc});
    state_.CfgChanged = false;
    DirectoriesPage(state_);
    EXPECT_EQ(cfg().TmpDrive.view(), "D:");
    EXPECT_FALSE(state_.CfgChanged);
}

TEST_F(Editor, FileBaseAndOneDoorOnly) {
    down(3);
    keys({kEnter, 'r'});
    shot();
    keys({kEnter, kEsc});
    FileBasePage(state_);
    EXPECT_EQ(cfg().BaseMode, base_mode::Sbbs116);
    EXPECT_TRUE(shows(0, "Area-Editor: in dieser Version noch nicht enthalten"));
    keys({kEnter});
    down();
    keys({kEnter});
    shot();
    keys({kEsc});
    FileDoorPage(state_);
    EXPECT_EQ(cfg().EftDoor, 0);
    EXPECT_EQ(cfg().XfdDoor, 1);
    EXPECT_TRUE(shows(1, "Xfd 3.00+ \xFE"));
}

TEST_F(Editor, SettingsBoxMarksAChangeAtOnce) {
    keys({kEnter});  // the Global page
    down();
    keys({kEnter, kEsc});
    shot();
    keys({kEsc, 'n'});  // leave; the question is answered no
    MainMenu(state_);
    const auto& box = script_->shots.at(0);
    EXPECT_EQ(box[14][72], '*');
    EXPECT_NE(box[8].find("  CFG : MORVANTE"), std::string::npos);
    EXPECT_NE(box[9].find("  Pack: ZIP"), std::string::npos);
    EXPECT_NE(box[10].find("  Base: RA 1.11"), std::string::npos);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.CFG"));
}

TEST_F(Editor, SaveUnderANewNameInUpperCase) {
    cfg().ComPort = 3;
    state_.CfgChanged = true;
    down(10);
    keys({kEnter, kBackspace});
    type("node2");
    keys({kEnter, kEnter, kEsc});
    MainMenu(state_);
    EXPECT_EQ(read_host("c/mrv/NODE2.CFG"), Bytes(cfg()));
    EXPECT_EQ(state_.CfgName, "NODE2");
    EXPECT_EQ(state_.config.CfgFileName, "C:\\MRV\\NODE2.CFG");
    EXPECT_FALSE(state_.CfgChanged);
}

TEST_F(Editor, EscOrAnEmptyNameSavesNothing) {
    state_.CfgChanged = true;
    down(10);
    keys({kEnter, kEsc, kEnter, kBackspace, kEnter, kEnter, kBackspace});
    type("a.b");
    keys({kEnter, kEnter, kEsc, 'n'});
    MainMenu(state_);
    EXPECT_TRUE(state_.CfgChanged);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.CFG"));
    EXPECT_FALSE(host_exists("c/mrv/A.B.CFG"));
}

TEST_F(Editor, LeavingAsksAndSavesWithEnter) {
    keys({kEnter, kEnter, kEnter, kEsc});  // the Global page: the colour box and its key
    down();
    keys({kEnter, kEnter, kEsc});  // Check options: the virus scan off
    keys({kEsc, kEnter, kEnter, kEnter});  // leave: save? yes; the name as it was; the box
    MainMenu(state_);
    CfgRecord expected = CfgRecord::Defaults();
    expected.VirusScan = 0;
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), Bytes(expected));
}

TEST_F(Editor, SaveDefaultAndAFailedSave) {
    state_.CfgName = "NODE2";
    state_.config.CfgFileName = "C:\\MRV\\NODE2.CFG";
    state_.CfgChanged = true;
    up();  // item 12
    keys({kEnter, kEnter, kEsc});
    MainMenu(state_);
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), Bytes(cfg()));
    EXPECT_EQ(state_.CfgName, "MORVANTE");

    // The temp file cannot be made: the error is shown, the old file stays,
    // and leaving asks again instead of losing the change.
    cfg().ComPort = 6;
    state_.CfgChanged = true;
    make_host_dir("c/mrv/MORVANTE.$$$");
    up();
    keys({kEnter});
    shot();
    keys({kEnter, kEsc, kEnter, kEnter});
    shot();
    keys({kEnter, kEsc, 'n'});
    MainMenu(state_);
    EXPECT_TRUE(shows(0, "Nicht gespeichert: C:\\MRV\\MORVANTE.CFG (DOS-Fehler 5"));
    EXPECT_TRUE(shows(1, "Nicht gespeichert"));
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG")[CfgRecord::Offset::ComPort], 1);
    EXPECT_TRUE(state_.CfgChanged);
}

TEST_F(Editor, LoadAnotherConfiguration) {
    CfgRecord other = CfgRecord::Defaults();
    other.ComPort = 7;
    other.BaseMode = 3;  // a value no editor writes: named after loading
    write_host("c/mrv/NODE3.CFG", Bytes(other));
    write_host("c/mrv/BROKEN.CFG", std::string(100, 'x'));
    down(9);
    keys({kEnter, kEsc});  // the picker cancelled: nothing changes
    keys({kEnter});
    script_->ext(kDown);  // BROKEN.CFG, NODE3.CFG
    keys({kEnter});
    shot();
    keys({kEnter});
    shot();
    keys({kEnter, kEnter, kEnter});
    shot();
    keys({kEnter, kEsc});
    MainMenu(state_);
    EXPECT_TRUE(shows(0, "C:\\MRV\\NODE3.CFG geladen."));
    EXPECT_TRUE(shows(1, "NODE3.CFG: BaseMode = 3: not one of 1, 2, 4, 8, 16, 32"));
    EXPECT_TRUE(shows(2, "C:\\MRV\\BROKEN.CFG ung\x81ltig !"));
    EXPECT_EQ(cfg().ComPort, 7);  // the broken file changed nothing
    EXPECT_EQ(state_.CfgName, "NODE3");
    EXPECT_EQ(state_.config.CfgFileName, "C:\\MRV\\NODE3.CFG");
}

}  // namespace
}  // namespace mrv
