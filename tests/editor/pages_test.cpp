// The editor's pages and main menu on the in-memory screen, driven by
// scripted keys.
#include <sys/stat.h>

#include "config/area_table.h"
#include "config/board_files.h"
#include "config/read_config.h"
#include "config/side_lists.h"
#include "editor/cfg_files.h"
#include "editor/crc_list.h"
#include "editor/main_menu.h"
#include "editor/option_pages.h"
#include "tests/editor/row_cursor.h"
#include "tests/support/board_records.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// Drives the configuration editor's pages, main menu and the packer, area, colour and CRC editors
// on temporary mapped drives. Each test first queues keys and snapshot points on a scripted
// console, then calls the page function, which consumes the whole script, so every key must be
// queued before that call. Snapshots are numbered in the order they were queued, and shows()
// searches them by that index. The Editor fixture puts HomeDir and the configuration file under
// C:\MRV. Derived fixtures add access to the packer table, board area files found through
// environment variables, or an upload directory set as current.
constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;
// Scan codes for the cursor and editing keys; these go through ext(), while the ASCII control
// codes above go through keys().
constexpr int kUp = 72, kDown = 80, kRight = 77, kLeft = 75, kPgUp = 73, kPgDn = 81, kEnd = 79, kIns = 82,
              kDel = 83;

// TempDrives supplies the mapped drives and the host file helpers. The fixture holds the console
// script and the editor state that each page function reads and changes.
class Editor : public test::TempDrives {
protected:
    // Creates the folders the tests rely on: C:\BBS\VIR is the existing directory the Vir-Dir edit
    // accepts, and the configuration paths place every saved file under C:\MRV.
    void SetUp() override {
        TempDrives::SetUp();
        make_host_dir("c/mrv");
        make_host_dir("c/bbs/vir");
        state_.config.HomeDir = "C:\\MRV\\";
        state_.config.CfgFileName = "C:\\MRV\\MORVANTE.CFG";
    }
    CfgRecord& cfg() { return state_.config.cfg; }
    void keys(std::initializer_list<int> k) { script_->keys(k); }
    // Each step queues one extended Down key, so n counts rows.
    void down(int n = 1) {
        for (int i = 0; i < n; ++i) script_->ext(kDown);
    }
    void up(int n = 1) {
        for (int i = 0; i < n; ++i) script_->ext(kUp);
    }
    // Moves the cursor's page to the row labelled label.
    void to(test::RowCursor& rows, std::string_view label) {
        // steps_to gives a signed distance, negative meaning upward, and the key count is its
        // absolute value; repeated calls on one cursor move back and forth between rows, as the
        // global page test does.
        const int steps = rows.steps_to(label);
        steps >= 0 ? down(steps) : up(-steps);
    }
    test::RowCursor main_menu() { return test::RowCursor(MainMenuItems()); }
    void type(std::string_view text) { script_->text(text); }
    void ext(int scan) { script_->ext(scan); }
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
    // Builds the expected content of a saved configuration file: the record's encoded image as a
    // byte string, compared whole against read_host.
    static std::string Bytes(const CfgRecord& r) {
        const auto image = r.Encode();
        return std::string(image.begin(), image.end());
    }

    test::ConsoleScript script_;
    EditorState state_;
};

TEST_F(Editor, GlobalPageCyclesTogglesAndKeepsSemaphoresWithMultiLine) {
    test::RowCursor page(MakeGlobalPage(state_).rows);
    // Three Enters cycle the hidden-DAT setting; the snapshots show OS2, then a blank, then DOS,
    // and the stored DatAttr ends at 2.
    to(page, "Verstecke DAT");
    keys({kEnter});
    shot();
    keys({kEnter});
    shot();
    keys({kEnter});
    shot();
    // Semaphores stay off while MultiLine is off; MultiLine off clears them.
    to(page, "Semaphoren benutzen");
    // With MultiLine off, this Enter leaves Semaphores unticked, which snapshot 3 records.
    keys({kEnter});
    shot();
    // MultiLine on first, then Semaphores can be switched on; snapshot 4 shows both ticked.
    to(page, "MultiLine-Check");
    keys({kEnter});
    to(page, "Semaphoren benutzen");
    keys({kEnter});
    shot();
    to(page, "MultiLine-Check");
    // Switching MultiLine off again also clears Semaphores, so both end at 0; Esc then leaves the
    // page.
    keys({kEnter, kEsc});
    // The page runs only here and works through every key queued above.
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
    keys({kEnter, kEsc, kEsc});  // the colour editor opened and left unchanged
    GlobalPage(state_);
    // Opening and leaving the colour editor alone does not mark the configuration as changed.
    EXPECT_FALSE(state_.CfgChanged);
    // ZoomOn is set on the live toolkit, so the test can see that the zoom toggle clears the
    // toolkit flag as well as the stored ZoomWindows.
    Toolkit().ZoomOn = true;
    test::RowCursor page(MakeGlobalPage(state_).rows);
    to(page, "Zoomende Fenster");
    keys({kEnter});  // zoom off, at once
    to(page, "Com-Port");
    // After this sequence the stored ComPort is 5.
    keys({kEnter, '5', '9', kEsc});
    to(page, "ANSI zum User?");
    keys({kEnter, kEnter, kEsc});  // Auto -> ASCII -> ANSI
    GlobalPage(state_);
    EXPECT_EQ(cfg().ZoomWindows, 0);
    EXPECT_FALSE(Toolkit().ZoomOn);
    EXPECT_EQ(cfg().ComPort, 5);
    EXPECT_EQ(cfg().AnsiMode, 1);
}

TEST_F(Editor, CheckDepthRefusesTooDeepAndEscKeepsIt) {
    // Kept so the refused and abandoned edits can be checked against it.
    const std::uint8_t before = cfg().CheckDepth;
    // A new cursor measures from the page's first row, which matches a new call of
    // CheckOptionsPage.
    auto depth_row = [&] {
        test::RowCursor page(MakeCheckOptionsPage(state_).rows);
        to(page, "Check Tiefe :");
    };
    depth_row();
    keys({kEnter, kBackspace});
    type("300");
    keys({kEnter});  // refused: the field is edited again
    shot();
    // The first Esc abandons the reopened edit and the second leaves the page, so CheckDepth keeps
    // its value.
    keys({kEsc});
    keys({kEsc});
    CheckOptionsPage(state_);
    EXPECT_EQ(cfg().CheckDepth, before);
    EXPECT_TRUE(shows(0, "Nicht \x81" "bernommen: 300 - erlaubt sind 0 bis 254"));
    depth_row();
    keys({kEnter, kBackspace});
    // 254 is the top of the accepted range and is stored.
    type("254");
    keys({kEnter, kEsc});
    CheckOptionsPage(state_);
    EXPECT_EQ(cfg().CheckDepth, 254);
    depth_row();
    // A digit typed and then left with Esc is dropped, so the stored 254 stays.
    keys({kEnter, '7', kEsc, kEsc});
    CheckOptionsPage(state_);
    EXPECT_EQ(cfg().CheckDepth, 254);
    test::RowCursor page(MakeCheckOptionsPage(state_).rows);
    to(page, "Viren scannen");
    keys({kEnter, kEsc});  // the virus scan off
    CheckOptionsPage(state_);
    EXPECT_EQ(cfg().VirusScan, 0);
}

TEST_F(Editor, ConversionPackerCyclesThroughNamedRows) {
    // Rows 3, 4 and 6 to 9 are cleared, so from row 1 (ARJ) the four Enters give ZIP, ARC, then
    // ---, and then ARJ again, skipping the empty rows.
    for (std::size_t row : {3u, 4u, 6u, 7u, 8u, 9u}) state_.config.packers.rows[row] = PackerEntry{};
    cfg().CvtPackIndex = 1;
    test::RowCursor page(MakeRepackPage(state_).rows);
    to(page, "Umpacken nach");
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
    // Four steps bring the index back to 1, its starting value.
    EXPECT_EQ(cfg().CvtPackIndex, 1);
    // None of the packers passed through here is reported missing from the PATH.
    EXPECT_FALSE(shows(0, "Packer not in PATH !"));
}

TEST_F(Editor, AConversionPackerNotOnThePathIsSaidAndStaysChosen) {
    // Row 3's program is given a name that no PATH entry holds, so choosing it raises the warning.
    state_.config.packers.rows[3].PackProgram = "NOSUCH.EXE";
    // No cursor move: Enter on the page's first row steps the conversion packer from ZIP to LZH.
    keys({kEnter});
    shot();
    // This Enter acknowledges the warning rather than stepping further, since the index stays at
    // 3.
    keys({kEnter, kEsc});
    RepackPage(state_);
    EXPECT_TRUE(shows(0, "Packer not in PATH !"));
    EXPECT_EQ(cfg().CvtPackIndex, 3);  // from ZIP (2) on to LZH
    // The table keeps the names as they were typed.
    EXPECT_EQ(state_.config.packers.rows[1].PackProgram.view(), "ARJ.EXE");
    EXPECT_EQ(state_.config.packers.rows[3].PackProgram.view(), "NOSUCH.EXE");
}

TEST_F(Editor, RejectNumbersAndHackFlags) {
    test::RowCursor page(MakeRejectPage(state_).rows);
    to(page, "GIF W");
    keys({kEnter, kBackspace});
    // A width within range, stored as typed.
    type("640");
    keys({kEnter});
    to(page, "MOD P");
    // Kept to show that the out-of-range entry below leaves the field untouched.
    const std::uint16_t patterns = cfg().MinModPatterns;
    keys({kEnter, kBackspace});
    // 99999 exceeds the 16-bit range and is refused with a message, not clamped.
    type("99999");
    keys({kEnter});
    shot();
    to(page, "HackFlags");
    keys({kEnter, kEnter});  // the hack flag window, flag 1
    // Typed in lower case; the flag is stored and shown in upper case.
    type("abc");
    keys({kEnter});
    shot();
    // The first Esc closes the hack flag window, the second leaves the page.
    keys({kEsc, kEsc});
    RejectPage(state_);
    EXPECT_EQ(cfg().MinGifWidth, 640);
    EXPECT_EQ(cfg().MinModPatterns, patterns);  // refused, not cut to 65535
    EXPECT_TRUE(shows(0, "Nicht \x81" "bernommen: 99999 - erlaubt sind 0 bis 65535"));
    EXPECT_EQ(cfg().HackFlags[0].view(), "ABC");
    EXPECT_TRUE(shows(1, " ABC"));
}

TEST_F(Editor, DescriptionNamesAreUpperCasedAndChecked) {
    test::RowCursor page(MakeDescriptionsPage(state_).rows);
    to(page, "FILES.BBS :");
    keys({kEnter, kBackspace});
    // Stored upper-cased as FILES.LST.
    type("files.lst");
    keys({kEnter});
    to(page, "PFILES.BBS :");
    keys({kEnter, kBackspace});
    // A name containing a blank is refused with a message, and the old PFILES.BBS is kept.
    type("a b");
    keys({kEnter});
    shot();
    keys({kEnter});
    to(page, "DownLoadCounter Start");
    keys({kEnter, kBackspace, kEnter});  // an empty counter character keeps the old one
    to(page, "Tagline f\x81r neue DIZ");
    keys({kEnter});
    // No Backspace was sent, so the typed text goes in front of the existing tagline instead of
    // replacing it.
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
    // The file the banner picker lists first in HomeDir.
    write_host("c/mrv/logo.txt", "logo");
    cfg().VirDir = "C:\\OLD";
    test::RowCursor page(MakeDirectoriesPage(state_).rows);
    to(page, "Banner");
    keys({kEnter, kEnter});  // the picker starts in HomeDir; LOGO.TXT is its first entry
    to(page, "Vir-Dir");
    keys({kEnter, kBackspace});
    // A directory that does not exist is refused, and the message repeats the path as typed.
    type("c:\\bbs\\nope");
    keys({kEnter});
    shot();
    keys({kEnter, kEnter, kBackspace});
    // Stored upper-cased with the trailing backslash dropped, giving C:\BBS\VIR.
    type("c:\\bbs\\vir\\");
    keys({kEnter});
    to(page, "Bad-Dir");  // emptied
    keys({kEnter, kBackspace, kEnter});
    to(page, "Tmp-Drv.");  // C D Z; Right, Enter takes D
    keys({kEnter});
    script_->ext(kRight);
    keys({kEnter, kEsc});
    // Set after the keys are queued but before the page runs, so the expectation below shows that
    // the emptied field overwrites it.
    cfg().BadDir = "C:\\BAD";
    DirectoriesPage(state_);
    EXPECT_EQ(cfg().BannerFile.view(), "C:\\MRV\\LOGO.TXT");
    EXPECT_TRUE(shows(0, "Verzeichnis existiert nicht: c:\\bbs\\nope"));
    EXPECT_EQ(cfg().VirDir.view(), "C:\\BBS\\VIR");
    EXPECT_EQ(cfg().BadDir.view(), "");
    EXPECT_EQ(cfg().TmpDrive.view(), "D:");
    // Esc in the drive window keeps the drive.
    test::RowCursor again(MakeDirectoriesPage(state_).rows);
    to(again, "Tmp-Drv.");
    keys({kEnter});
    script_->ext(kRight);
    keys({kEsc, kEsc});
    // Cleared so the check below sees whether this run of the page alone marked a change.
    state_.CfgChanged = false;
    DirectoriesPage(state_);
    EXPECT_EQ(cfg().TmpDrive.view(), "D:");
    EXPECT_FALSE(state_.CfgChanged);
}

// A host path is stored under the drive whose mapped root holds it, as
// mrvcfg --set and the checker's command line take it, never under Z:.
TEST_F(Editor, AHostPathTypedIsStoredUnderTheDriveThatMapsIt) {
    make_host_dir("d/vir");
    test::RowCursor page(MakeDirectoriesPage(state_).rows);
    to(page, "Vir-Dir");
    keys({kEnter, kBackspace});
    // host() gives the native host path of d/vir, which the page maps back to drive D.
    type(host("d/vir"));
    keys({kEnter, kEsc});
    DirectoriesPage(state_);
    EXPECT_EQ(cfg().VirDir.view(), "D:\\VIR");
}

TEST_F(Editor, FileBaseAndOneDoorOnly) {
    setenv("SBBS", "C:\\SBBS", 1);
    // One named area and one record with an empty name, which the area editor lists as [Unused].
    write_host("c/sbbs/FLSEARCH.BBS", test::FlSearchBytes("Uploads", "C:\\UP") + test::FlSearchBytes("", ""));
    test::RowCursor bases(MakeFileBasePage(state_).rows);
    to(bases, "SBBS 1.16");
    keys({kEnter, 'r'});  // Ins, and "r" whose upper case is its code, opens the area editor
    shot();
    keys({kEsc, kEsc});
    FileBasePage(state_);
    unsetenv("SBBS");
    EXPECT_EQ(cfg().BaseMode, base_mode::Sbbs116);
    EXPECT_TRUE(shows(0, " Area-Konfiguration : "));
    EXPECT_TRUE(shows(0, "   1\xB3   \xB3Uploads"));
    EXPECT_TRUE(shows(0, "   2\xB3   \xB3[Unused]"));
    test::RowCursor doors(MakeFileDoorPage(state_).rows);
    // Choosing Xfd after Eft leaves only Xfd set, so just one door option stays on.
    to(doors, "Eft 2.00+");
    keys({kEnter});
    to(doors, "Xfd 3.00+");
    keys({kEnter});
    shot();
    keys({kEsc});
    FileDoorPage(state_);
    EXPECT_EQ(cfg().EftDoor, 0);
    EXPECT_EQ(cfg().XfdDoor, 1);
    EXPECT_TRUE(shows(1, "Xfd 3.00+ \xFE"));
}

TEST_F(Editor, SettingsBoxMarksAChangeAtOnce) {
    test::RowCursor menu = main_menu();
    to(menu, "Allgemeine Optionen");
    keys({kEnter});
    test::RowCursor page(MakeGlobalPage(state_).rows);
    to(page, "Zoomende Fenster");
    keys({kEnter, kEsc});
    shot();
    keys({kEsc, 'n'});  // leave; the question is answered no
    MainMenu(state_);
    const auto& box = script_->shots.at(0);
    // Row 14, column 72 of the settings box carries the change mark as soon as the global page
    // returns, before any save.
    EXPECT_EQ(box[14][72], '*');
    EXPECT_NE(box[8].find("  CFG : MORVANTE"), std::string::npos);
    EXPECT_NE(box[9].find("  Pack: ZIP"), std::string::npos);
    EXPECT_NE(box[10].find("  Base: RA 1.11"), std::string::npos);
    // Answering no to the leave question writes no file.
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.CFG"));
}

TEST_F(Editor, SaveUnderANewNameInUpperCase) {
    // A non-default value and the changed flag, so the saved bytes and the cleared flag can be
    // checked.
    cfg().ComPort = 3;
    state_.CfgChanged = true;
    test::RowCursor menu = main_menu();
    to(menu, "Speichere CFG-Datei");
    keys({kEnter, kBackspace});
    // Typed in lower case; both the stored name and the file name are upper-cased.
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
    test::RowCursor menu = main_menu();
    to(menu, "Speichere CFG-Datei");
    // Esc at the name prompt, then an emptied name, then a name with a dot: none of them writes a
    // file, and the change stays pending.
    keys({kEnter, kEsc, kEnter, kBackspace, kEnter, kEnter, kBackspace});
    type("a.b");
    keys({kEnter, kEnter, kEsc, 'n'});
    MainMenu(state_);
    EXPECT_TRUE(state_.CfgChanged);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.CFG"));
    EXPECT_FALSE(host_exists("c/mrv/A.B.CFG"));
}

TEST_F(Editor, LeavingAsksAndSavesWithEnter) {
    test::RowCursor menu = main_menu();
    to(menu, "Allgemeine Optionen");
    keys({kEnter});
    test::RowCursor global(MakeGlobalPage(state_).rows);
    to(global, "Farb-Konfig");
    keys({kEnter, kEsc, kEsc});  // the colour editor opened and left
    to(menu, "Check-Optionen");
    keys({kEnter});
    test::RowCursor checks(MakeCheckOptionsPage(state_).rows);
    to(checks, "Viren scannen");
    keys({kEnter, kEsc});  // the virus scan off
    keys({kEsc, kEnter, kEnter, kEnter});  // leave: save? yes; the name as it was; the box
    MainMenu(state_);
    // Only VirusScan differs from the defaults, which shows that visiting the colour editor saved
    // no colour change into the record.
    CfgRecord expected = CfgRecord::Defaults();
    expected.VirusScan = 0;
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), Bytes(expected));
}

TEST_F(Editor, SaveDefaultAndAFailedSave) {
    state_.CfgName = "NODE2";
    state_.config.CfgFileName = "C:\\MRV\\NODE2.CFG";
    state_.CfgChanged = true;
    test::RowCursor menu = main_menu();
    to(menu, "Speichere Default");
    keys({kEnter, kEnter, kEsc});
    MainMenu(state_);
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), Bytes(cfg()));
    // Saving as default also switches the current name back to MORVANTE.
    EXPECT_EQ(state_.CfgName, "MORVANTE");

    // The temp file cannot be made: the error is shown, the old file stays,
    // and leaving asks again instead of losing the change.
    cfg().ComPort = 6;
    state_.CfgChanged = true;
    // A directory holding the temp file's name makes its creation fail; DOS error 5, access
    // denied, is the code shown.
    make_host_dir("c/mrv/MORVANTE.$$$");
    test::RowCursor again = main_menu();
    to(again, "Speichere Default");
    keys({kEnter});
    shot();
    keys({kEnter, kEsc, kEnter, kEnter});
    shot();
    keys({kEnter, kEsc, 'n'});
    MainMenu(state_);
    EXPECT_TRUE(shows(0, "Nicht gespeichert: C:\\MRV\\MORVANTE.CFG (DOS-Fehler 5"));
    EXPECT_TRUE(shows(1, "Nicht gespeichert"));
    // The file still holds the earlier ComPort value 1 from the first save, not the 6 that failed.
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG")[CfgRecord::Offset::ComPort], 1);
    EXPECT_TRUE(state_.CfgChanged);
}

TEST_F(Editor, LoadAnotherConfiguration) {
    CfgRecord other = CfgRecord::Defaults();
    other.ComPort = 7;
    other.BaseMode = 3;  // a value no editor writes: named after loading
    write_host("c/mrv/NODE3.CFG", Bytes(other));
    // 100 filler bytes that do not form a valid configuration record.
    write_host("c/mrv/BROKEN.CFG", std::string(100, 'x'));
    test::RowCursor menu = main_menu();
    to(menu, "Lese CFG-Datei");
    keys({kEnter, kEsc});  // the picker cancelled: nothing changes
    keys({kEnter});
    script_->ext(kDown);  // BROKEN.CFG, NODE3.CFG
    // The picker lists BROKEN.CFG first, so one Down selects NODE3.CFG.
    keys({kEnter});
    shot();
    keys({kEnter});
    shot();
    // The last load, of BROKEN.CFG, is refused, so the values and name from NODE3.CFG remain.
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

// The scanner page: the linked virus switches, a level out of range
// refused, and parameters longer than the field edited whole.
TEST_F(Editor, ScannerPageLevelsSwitchesAndLongParameters) {
    const std::string params(100, 'P');
    // 100 characters, longer than the 64 the row displays.
    cfg().ScannerParams = params;
    cfg().VirusLevel1 = 1;
    test::RowCursor page(MakeScannerPage(state_).rows);
    to(page, "Virus ELvl 1");
    keys({kEnter, kBackspace});
    // 300 is outside 0 to 255 and is refused, so VirusLevel1 stays at 1.
    type("300");
    keys({kEnter});
    shot();
    to(page, "Virus ELvl 2");
    keys({kEnter, kBackspace});
    type("42");
    keys({kEnter});
    to(page, "Booten bei Virus");  // booting on, logging out follows
    keys({kEnter});
    shot();
    to(page, "LogOut bei Virus");  // logging out off, booting follows
    keys({kEnter});
    shot();
    to(page, "Scan Par");  // Esc keeps the whole text, Enter stores the edit
    keys({kEnter});
    ext(kEnd);
    type("X");
    keys({kEsc});
    shot();
    keys({kEnter});
    ext(kEnd);
    type("X");
    keys({kEnter, kEsc});
    ScannerPage(state_);
    EXPECT_TRUE(shows(0, "Nicht \x81" "bernommen: 300 - erlaubt sind 0 bis 255"));
    EXPECT_EQ(cfg().VirusLevel1, 1);
    EXPECT_EQ(cfg().VirusLevel2, 42);
    EXPECT_TRUE(shows(1, "Booten bei Virus : \xFE"));
    EXPECT_TRUE(shows(1, "LogOut bei Virus : \xFE"));
    EXPECT_TRUE(shows(2, "Booten bei Virus :  "));
    // The row shows only the first 64 characters, yet both edits work on the whole 100-character
    // text; only the Enter edit adds the X.
    EXPECT_TRUE(shows(3, " Scan Par : " + params.substr(0, 64)));
    EXPECT_EQ(cfg().ScannerParams.view(), params + "X");
    EXPECT_EQ(cfg().BootOnVirus, 0);
    EXPECT_EQ(cfg().LogoutOnVirus, 0);
    EXPECT_TRUE(state_.CfgChanged);
}

// pki() reads the saved packer file, and row(n) returns the live table entry that the page edits.
class PackerEditor : public Editor {
protected:
    std::string pki() { return read_host("c/mrv/MORVANTE.PKI"); }
    PackerEntry& row(std::size_t n) { return state_.config.packers.rows[n]; }
};

TEST_F(PackerEditor, PagesFieldsAndTheSaveQuestion) {
    // Leaving without Enter asks nothing.
    keys({kEsc});
    PackerPage(state_);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.PKI"));

    // PgUp on packer 1 shows packer 20 with the field kept; Down from 2
    // goes to 4.
    ext(kPgUp);
    shot();
    ext(kPgDn);  // packer 1
    down();      // field 2
    // A blank unpack name is set directly, so the pack name typed next is copied into it.
    row(1).UnpackProgram = " ";
    keys({kEnter, kBackspace});
    type("pkzip.exe");
    keys({kEnter, kEnter});  // the unpack name starts with a blank: the pack name is copied
    shot();
    up();  // field 4 -> 2 -> 4
    down();
    shot();
    // Field 11: a blank stores 0; field 16 on LZH (row 3) skips "on -AV".
    down(5);  // 4 -> 6 -> 8 -> 9 -> 10 -> 11
    keys({kEnter, kBackspace, ' ', kEnter});
    keys({kEsc});
    keys({'n'});  // "no": the table as it was when the page opened
    // Taken after the keys are queued and before the page runs, so it holds the table as the page
    // found it, blank unpack name included.
    const PackerTable before = state_.config.packers;
    PackerPage(state_);
    EXPECT_TRUE(shows(0, "PgUp/PgDn [20]"));
    EXPECT_TRUE(shows(1, "PKZIP.EXE"));
    EXPECT_TRUE(shows(2, "Parameter zum Packen OHNE Verzeichnisse"));
    EXPECT_EQ(state_.config.packers.rows, before.rows);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.PKI"));
}

TEST_F(PackerEditor, RepackCyclesAndListCharacter) {
    ext(kPgDn);
    ext(kPgDn);  // packer 3: LZH
    // Two fields up from field 17 on packer 3 reaches the Repack field.
    up(2);       // field 16
    for (int i = 0; i < 3; ++i) {
        keys({kEnter});
        shot();
    }
    ext(kPgUp);
    ext(kPgUp);  // packer 1: ARJ
    for (int i = 0; i < 3; ++i) {
        keys({kEnter});
        shot();
    }
    up(5);  // field 11
    // A blank in field 11 stores 0; then Esc leaves and Enter answers the save question.
    keys({kEnter, kBackspace, ' ', kEnter, kEsc, kEnter});
    // Set before the page runs: both Repack values start at 0, and the blank typed into ListChar
    // must replace the '!'.
    row(1).ListChar = '!';
    row(1).Repack = 0;
    row(3).Repack = 0;
    PackerPage(state_);
    // LZH has no on -AV step, so its three presses alternate between always and never, while ARJ
    // passes through on -AV as well.
    const char* lzh[] = {"always", "never", "always"};
    const char* arj[] = {"on -AV", "always", "never"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shows(static_cast<std::size_t>(i), std::string(" Repack ") + lzh[i]));
        EXPECT_TRUE(shows(static_cast<std::size_t>(3 + i), std::string(" Repack ") + arj[i]));
    }
    EXPECT_EQ(row(1).ListChar, 0);
    // The saved file equals the table's own encoding after the edits.
    EXPECT_EQ(pki(), EncodePackerFile(state_.config.packers));
}

TEST_F(PackerEditor, TheBuiltInTableIsSavedWithTheArjSignatureOfTheTables) {
    keys({kEnter, kEnter, kEsc, kEnter});  // the extension of ARJ kept; saved
    PackerPage(state_);
    const std::string file = pki();
    // Twenty entries of PackerEntry::kSize bytes each, with nothing before or after them.
    ASSERT_EQ(file.size(), 20u * PackerEntry::kSize);
    EXPECT_EQ(file.substr(367, 9), std::string("\x08\x60\xEA\x00\x00\x1E\x00\x01\x00", 9));  // row 1's PackId
}

TEST_F(PackerEditor, ExtensionsSignaturesAndErrorLevels) {
    // Kept to show that the refused 256 leaves the level unchanged.
    const std::uint16_t disk_full = row(1).LevelDiskFull;
    keys({kEnter, kBackspace});
    type("a.b");  // not a DOS extension: refused
    keys({kEnter});
    shot();
    keys({kEnter});
    keys({kEnter, kBackspace});
    type("zip");  // row 2 has ZIP: warned, the first row wins
    keys({kEnter});
    shot();
    keys({kEnter});
    up(3);  // field 15: the signature window, on the number of byte 1
    keys({kEnter, kEnter, kBackspace});
    type("300");
    keys({kEnter});
    // The refusal of 300 is captured here; 77 is typed next into the same cell.
    shot();
    keys({kEnter, kBackspace});
    type("77");
    keys({kEnter});
    up(8);  // the character cell of byte 1
    keys({kEnter, kBackspace, kEnter});  // empty: any byte
    ext(kRight);
    keys({kEnter, 'Q', kEnter});  // byte 2 as a character (cell 2 was 0xEA)
    keys({kEsc});
    up();  // field 14: the error levels
    keys({kEnter, kEnter, kBackspace});
    type("256");
    keys({kEnter});
    down();
    keys({kEnter, kBackspace});
    type("255");
    keys({kEnter, kEsc, kEsc, kEnter});
    PackerPage(state_);
    EXPECT_TRUE(shows(0, "Keine g\x81ltige DOS-Extension: A.B"));
    EXPECT_TRUE(shows(1, "ZIP hat auch Packer 2: dieser gilt, der nicht"));
    EXPECT_TRUE(shows(2, "Nicht \x81" "bernommen: 300 - erlaubt sind 0 bis 255"));
    EXPECT_EQ(row(1).Extension.view(), "ZIP");
    // Emptying byte 1's character cell stores 0, replacing the 77 typed into its number cell.
    EXPECT_EQ(row(1).PackId.raw()[1], 0);
    EXPECT_EQ(row(1).PackId.raw()[2], 'Q');
    EXPECT_EQ(row(1).LevelDiskFull, disk_full);  // 256 refused
    EXPECT_EQ(row(1).LevelMemLow, 255);
    // The saved file matches the edited table's encoding.
    EXPECT_EQ(pki(), EncodePackerFile(state_.config.packers));
}

TEST_F(PackerEditor, AFailedSaveKeepsThePageTheEditsAndTheOldFile) {
    write_host("c/mrv/MORVANTE.PKI", "old");
    make_host_dir("c/mrv/MORVANTE.$$$");  // the temp file cannot be made
    up();  // field 17
    keys({kEnter, kEsc, kEnter});  // SFX mode 0 -> 1, save: fails
    shot();
    keys({kEnter, kEsc, 'n'});
    // Taken before the page runs; answering no at the end restores exactly this table.
    const PackerTable before = state_.config.packers;
    PackerPage(state_);
    EXPECT_TRUE(shows(0, "Nicht gespeichert: MORVANTE.PKI (DOS-Fehler 5"));
    EXPECT_EQ(read_host("c/mrv/MORVANTE.PKI"), "old");
    EXPECT_EQ(state_.config.packers.rows, before.rows);  // "no" at last: as it was
}

class AreaEditor : public Editor {
protected:
    // Writes 255 FILES.RA records, each named after its number except area 7, whose empty name
    // makes it an unused position.
    void SetUp() override {
        Editor::SetUp();
        setenv("RA", "C:\\RA", 1);
        cfg().BaseMode = base_mode::Ra111;
        std::string files_ra;
        for (int n = 1; n <= 255; ++n) {
            files_ra += test::FilesRaBytes(n == 7 ? "" : "Area " + std::to_string(n), "C:\\FILES\\" + std::to_string(n));
        }
        write_host("c/ra/FILES.RA", files_ra);
    }
    void TearDown() override {
        unsetenv("RA");
        Editor::TearDown();
    }
    // Loads MORVANTE.ARE into the area list, as the page would find it on entry.
    void read_areas() { ReadAreaFile(state_.config.areas, "C:\\MRV\\MORVANTE", state_.config.packers, fs()); }
    // The area file from the layout: count, then four bytes per area.
    static std::string AreFile(int count, std::initializer_list<int> checked) {
        // Two count bytes, low byte first, then four bytes per area whose first byte is 1 when
        // checked; area n starts at 2 + (n - 1) * 4, so area 3 starts at byte 10 and 255 areas
        // give 1022 bytes.
        std::string bytes(2 + static_cast<std::size_t>(count) * 4, '\0');
        bytes[0] = static_cast<char>(count & 0xFF);
        bytes[1] = static_cast<char>(count >> 8);
        for (int n : checked) bytes[2 + static_cast<std::size_t>(n - 1) * 4] = 1;
        return bytes;
    }
};

// 255 areas from FILES.RA: the marks above 200 survive a save, and the
// file holds every area the board lists.
TEST_F(AreaEditor, KeepsEveryAreaOfTheBoard) {
    write_host("c/mrv/MORVANTE.ARE", AreFile(255, {3, 201, 255}));
    read_areas();
    keys({' '});  // area 1 checked
    // End jumps to area 255, which is checked in the loaded file.
    ext(kEnd);
    shot();
    keys({' ', ' '});  // area 255: off and on again
    // Esc leaves and Enter answers the save question with yes.
    keys({kEsc, kEnter});
    shot();
    keys({kEnter});
    AreaPage(state_);
    EXPECT_TRUE(shows(0, " 255\xB3 \xFE \xB3" "Area 255"));
    EXPECT_TRUE(shows(0, " 241\xB3   \xB3" "Area 241"));
    EXPECT_TRUE(shows(1, "MORVANTE.ARE saved"));
    EXPECT_EQ(read_host("c/mrv/MORVANTE.ARE"), AreFile(255, {1, 3, 201, 255}));
}

TEST_F(AreaEditor, UnusedPositionsInsDelAndNo) {
    write_host("c/mrv/MORVANTE.ARE", AreFile(2, {2}));
    read_areas();
    // The first snapshot shows area 2; five more Downs reach area 7, which shows as [Unused]
    // because its name is empty.
    ext(kDown);
    shot();
    for (int i = 0; i < 5; ++i) ext(kDown);
    shot();
    ext(kIns);
    shot();
    ext(kDel);
    // Answering no discards the Ins and Del changes and restores the list as it was loaded.
    keys({kEsc, 'n'});
    shot();
    keys({kEnter});
    AreaPage(state_);
    EXPECT_TRUE(shows(1, "   7\xB3   \xB3[Unused]"));
    EXPECT_TRUE(shows(2, "   3\xB3 \xFE \xB3"));
    EXPECT_TRUE(shows(3, "Old Configuration restored"));
    EXPECT_TRUE(state_.config.areas.is_checked(2));
    EXPECT_FALSE(state_.config.areas.is_checked(3));
    EXPECT_EQ(read_host("c/mrv/MORVANTE.ARE"), AreFile(2, {2}));

    // A save that fails keeps the list and the marks.
    make_host_dir("c/mrv/MORVANTE.$$$");
    // The blocked temp file makes this save fail; the file on disk keeps only area 2 checked.
    keys({' ', kEsc, kEnter});
    shot();
    keys({kEnter, kEsc, 'n', kEnter});
    AreaPage(state_);
    EXPECT_TRUE(shows(4, "Error while writing MORVANTE.ARE (DOS-Fehler 5)"));
    EXPECT_EQ(read_host("c/mrv/MORVANTE.ARE"), AreFile(2, {2}));
}

TEST_F(AreaEditor, AMissingBoardFileIsSaid) {
    // Without FILES.RA, the page reports the missing board file by name.
    std::remove(host("c/ra/FILES.RA").c_str());
    shot();
    keys({kEnter});
    AreaPage(state_);
    EXPECT_TRUE(shows(0, "Fand FILES.RA nicht"));
}

// Ezycom: the number of areas comes from CONSTANT.EZY; WME names are
// NUL-terminated texts.
TEST_F(AreaEditor, EzycomAndWmeAreaNames) {
    setenv("EZY", "C:\\EZY", 1);
    setenv("WME", "C:\\WME", 1);
    cfg().BaseMode = base_mode::Ezy102;
    // Two 54-byte records give names for areas 1 and 2 only.
    write_host("c/ezy/FILES.EZY", test::PascalRecord(54, {{0, "Ezy Eins"}}) + test::PascalRecord(54, {{0, "Ezy Zwei"}}));
    std::string constant(512, '\0');
    constant[161] = 4;  // four file areas
    write_host("c/ezy/CONSTANT.EZY", constant);
    read_areas();
    shot();
    // Space checks area 1, then the list is saved with the area count of four.
    keys({' ', kEsc, kEnter, kEnter});
    AreaPage(state_);
    EXPECT_TRUE(shows(0, "   2\xB3   \xB3" "Ezy Zwei"));
    EXPECT_TRUE(shows(0, "   4\xB3   \xB3[Unused]"));
    // The count from CONSTANT.EZY caps the list at four rows, even though only two have names.
    EXPECT_FALSE(shows(0, "   5\xB3"));
    EXPECT_EQ(read_host("c/mrv/MORVANTE.ARE"), AreFile(4, {1}));

    cfg().BaseMode = base_mode::Wme100;
    // A single 429-byte record with the name at its start and the path at byte 82.
    std::string wme(429, '\0');
    const std::string name = "WME Uploads";
    wme.replace(0, name.size(), name);
    wme.replace(82, 6, "C:\\UP\\");
    write_host("c/wme/FILEAREA.BBS", wme);
    // The page reads the board file again on this call, so the WME name appears, with area 1 still
    // checked from the earlier save.
    shot();
    keys({kEsc});
    AreaPage(state_);
    unsetenv("EZY");
    unsetenv("WME");
    EXPECT_TRUE(shows(1, "   1\xB3 \xFE \xB3" "WME Uploads"));
}

TEST_F(AreaEditor, RafmMarksAreTakenAndSaved) {
    setenv("RAFM", "C:\\RAFM", 1);
    cfg().BaseMode = base_mode::Rafm120;
    std::string dat;
    for (int n = 1; n <= 3; ++n) {
        std::string record = test::PascalRecord(163, {{0, "Rafm " + std::to_string(n)}});
        // Only the second record carries the value 2 at byte 161, and it is the only area that
        // ends up checked.
        record[161] = n == 2 ? 2 : 1;
        dat += record;
    }
    write_host("c/rafm/RAFMAREA.DAT", dat);
    read_areas();
    keys({kEnter});
    shot();
    keys({kEnter, kEnter, kEnter});
    AreaPage(state_);
    unsetenv("RAFM");
    EXPECT_TRUE(shows(0, "\xFE Nehme ich : Rafm 2"));
    EXPECT_TRUE(shows(0, "  Nicht     : Rafm 3"));
    EXPECT_EQ(read_host("c/mrv/MORVANTE.ARE"), AreFile(3, {2}));
}

TEST_F(Editor, ColourGridSaveAndNo) {
    // Written and then removed, so no colour file exists when the page starts.
    write_host("c/mrv/MORVANTE.CLR", "");
    std::remove(host("c/mrv/MORVANTE.CLR").c_str());
    // Item 1: one step down in the grid, confirmed; then "Farben speichern".
    keys({kEnter});
    ext(kDown);
    shot();
    keys({kEnter});
    test::RowCursor items(ColourItems());
    to(items, "Farben speichern");
    keys({kEnter, kEsc});
    ColourPage(state_);
    ColourTable expected;
    expected.attr[0] = 0x00;  // 0x70: background 7, down wraps to 0
    EXPECT_EQ(state_.config.colours, expected);
    EXPECT_EQ(Toolkit().TitleColour, 0x00);
    // The saved file holds the 16 attributes followed by zero bytes up to 271 in all.
    std::string file(271, '\0');
    for (std::size_t i = 0; i < 16; ++i) file[i] = static_cast<char>(expected.attr[i]);
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CLR"), file);

    // A blinking colour: the cursor starts inside the grid; Enter without a
    // move keeps the colour. A change answered "no" is dropped.
    state_.config.colours.attr[2] = 0x9E;
    test::RowCursor again(ColourItems());
    to(again, "Fenster Inhalt");
    keys({kEnter, kEnter});
    keys({kEnter});
    ext(kLeft);
    keys({kEnter, kEsc, 'n'});
    ColourPage(state_);
    EXPECT_EQ(state_.config.colours.attr[2], 0x9E);
}

TEST_F(Editor, ColourPageFromTheGlobalPage) {
    // Enter on the global page's first row opens the colour editor; two Escs leave without a
    // change.
    keys({kEnter, kEsc, kEsc});
    GlobalPage(state_);
    EXPECT_FALSE(state_.CfgChanged);
}

class CrcEditor : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        // C:\UP becomes the current directory, so the picker in add() lists its files.
        make_host_dir("c/up");
        ASSERT_TRUE(fs().change_dir("C:\\UP"));
    }
    // Picks the first file of C:\UP.
    void add() {
        keys({kEnter});
        shot();
        keys({kEnter});
        AddUnwantedCrc(state_);
    }
    // Parses the saved list back, checking that what was written can be read again.
    std::vector<UnwantedCrc> read_back() { return ReadCrcFile("C:\\MRV\\", "MORVANTE"); }
};

TEST_F(CrcEditor, AddsOnceOnANewLine) {
    write_host("c/up/AD.TXT", std::string(789, 'a'));
    write_host("c/mrv/MORVANTE.CRC", "1       00000001   \"X\"");  // no line end
    // Added twice: the second time the same CRC is reported as already in the list and not
    // appended.
    add();
    add();
    const std::string list = read_host("c/mrv/MORVANTE.CRC");
    // A line end is supplied after the last entry, which had none, before the new line is
    // appended.
    EXPECT_EQ(list.substr(0, 24), "1       00000001   \"X\"\r\n");
    // The size is left-aligned and padded to eight characters.
    EXPECT_EQ(list.substr(24, 8), "789     ");
    EXPECT_EQ(list.substr(list.size() - 19), "   \"C:\\UP\\AD.TXT\"\r\n");
    EXPECT_TRUE(shows(0, "Added: C:\\UP\\AD.TXT  (Size=789 / CRC="));
    EXPECT_TRUE(shows(1, "Die CRC-Summe von C:\\UP\\AD.TXT ist schon in der Liste"));
    ASSERT_EQ(read_back().size(), 2u);
    EXPECT_EQ(read_back()[1].size, 789);
}

TEST_F(CrcEditor, ATenMillionByteFileIsReadBack) {
    write_host("c/up/BIG.BIN", std::string(10000000, 'b'));
    add();
    const auto list = read_back();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].size, 10000000);
    // Ten million needs all eight columns of the size field, and the value is still followed by a
    // blank.
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CRC").substr(0, 9), "10000000 ");
}

TEST_F(CrcEditor, AnUnreadableFileOrListIsRefused) {
    write_host("c/up/SECRET.DAT", "s");
    // Mode 0 makes the file unreadable to anyone but root.
    chmod(host("c/up/SECRET.DAT").c_str(), 0);
    // Root can still read a mode-0 file, so the refusal is checked only for other users.
    if (geteuid() != 0) {
        add();
        EXPECT_TRUE(shows(0, "Nicht aufgenommen: C:\\UP\\SECRET.DAT ist nicht lesbar"));
        EXPECT_FALSE(host_exists("c/mrv/MORVANTE.CRC"));
    }
    // Readable again, so the failure that follows comes from the list alone.
    chmod(host("c/up/SECRET.DAT").c_str(), 0644);
    make_host_dir("c/mrv/MORVANTE.CRC");  // a list that cannot be read is never replaced
    keys({kEnter});
    shot();
    keys({kEnter});
    AddUnwantedCrc(state_);
    EXPECT_TRUE(shows(0, "MORVANTE.CRC ist nicht lesbar"));
}

}  // namespace
}  // namespace mrv
