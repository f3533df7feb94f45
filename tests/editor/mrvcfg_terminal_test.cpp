// The real mrvcfg in a real terminal (tmux, 80x25), driven by keys as a
// sysop types them; the files it writes are compared with records built
// from the layout table.
#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include <unistd.h>

#include <sys/stat.h>

#include "config/side_lists.h"
#include "editor/main_menu.h"
#include "editor/option_pages.h"
#include "tests/editor/row_cursor.h"
#include "tests/support/board_records.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using namespace std::chrono_literals;

// The built-in record, from the layout table's defaults.
std::string LayoutDefaults() {
    std::string r(3885, '\0');
    auto text = [&](std::size_t offset, std::string_view t) {
        r[offset] = static_cast<char>(t.size());
        r.replace(offset + 1, t.size(), t);
    };
    text(35, "C:");
    text(38, "\\MV-UAC.$$$");
    r[294] = 1;          // VirusScan
    text(375, "/NOMEM");  // ScannerParams
    r[1035] = 2;         // DatAttr
    r[1036] = 1;         // Noise
    r[1037] = 1;         // ComPort
    r[1119] = 2;         // CvtPackIndex
    r[1120] = static_cast<char>(0x99);
    r[1121] = 1;   // BaseMode
    r[1122] = 1;   // DeleteOldArchives
    r[1123] = 2;   // AnsiMode
    r[1126] = 1;   // ProcessSfx
    r[1127] = 1;   // RemoveUnwantedCrc
    r[1144] = 1;   // ZoomWindows
    r[1145] = 1;   // WriteDizToArchive
    r[1146] = '+';
    text(1147, "FILES.BBS");
    r[1160] = '[';
    r[1161] = ']';
    text(1162, "This DIZ was inserted by Morvante :)");
    text(1212, "\x84\x8E\x94\x99\x81\x99\xE1");
    text(1233, "PFILES.BBS");
    r[1249] = 1;  // RenewFilesBbsRa2
    text(1331, "Keine Beschreibung verf\x81gbar");
    r[1459] = 1;  // VirusLevel1
    return r;
}

class MrvcfgTerminal : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
        make_host_dir("c/mrv");
        make_host_dir("c/bbs/vir");
        make_host_dir("c/notools");
        socket_ = "mrvcfgtest" + std::to_string(getpid());
    }
    void TearDown() override {
        if (!socket_.empty()) tmux({"kill-server"});
        TempDrives::TearDown();
    }
    test::ProgramRun tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return test::RunProgram("/usr/bin/tmux", args, {{"TERM", "xterm-256color"}});
    }
    // Starts the editor in a new 80x25 terminal; its exit code goes to a file.
    // env: more variables ("RA=C:\\RA "), cwd: a host directory to start
    // in, as_user: a command the editor runs under (setpriv).
    void start(const std::string& env = "", const std::string& cwd = "", const std::string& as_user = "") {
        std::remove(host("exit").c_str());
        const std::string command = "env TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin MRV_TOOLS=" +
                                    host("c/notools") + " MRV_DRIVES=C=" + host("c") + " MRV_HOME=" + host("c/mrv") +
                                    " " + env + " sh -c '" + (cwd.empty() ? "" : "cd " + cwd + " && ") + as_user +
                                    " " + MRVCFG_BIN + "; echo $? > " + host("exit") + "'";
        tmux({"kill-server"});
        ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "25", command}).exit_code, 0);
        wait_for(env.find("MRV_LANG=en") == std::string::npos ? "Haupt-Menue" : "Main menu");
    }
    std::string screen() { return tmux({"capture-pane", "-p"}).output; }
    void wait_for(std::string_view text) {
        for (int i = 0; i < 100; ++i) {
            if (screen().find(text) != std::string::npos) return;
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << "the screen never showed \"" << text << "\":\n" << screen();
    }
    // Keys by their tmux names ("Enter", "Down", "Escape"), sent as they
    // come; only after Esc a pause, so that Esc is never read together with
    // the next key as an Alt key. The editor reads what waits in order: the
    // test waits for a screen where it checks one.
    void keys(std::initializer_list<std::string> names) {
        std::vector<std::string> batch{"send-keys"};
        for (const auto& k : names) {
            batch.push_back(k);
            if (k != "Escape") continue;
            tmux(batch);
            batch.resize(1);
            std::this_thread::sleep_for(120ms);
        }
        if (batch.size() > 1) tmux(batch);
    }
    void type(const std::string& text) { tmux({"send-keys", "-l", text}); }
    // Down or Up to the row labelled label of a menu or page.
    void to(test::RowCursor& rows, std::string_view label) {
        const int steps = rows.steps_to(label);
        std::vector<std::string> batch{"send-keys"};
        for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) batch.push_back(steps > 0 ? "Down" : "Up");
        if (batch.size() > 1) tmux(batch);
    }
    test::RowCursor main_menu() { return test::RowCursor(MainMenuItems()); }
    // From the main menu: "Externe Programme", then item.
    void open_external_program(test::RowCursor& menu, std::string_view item) {
        to(menu, "Externe Programme");
        keys({"Enter"});
        test::RowCursor programs(ExternalProgramsItems());
        to(programs, item);
        keys({"Enter"});
    }
    void open_packer_editor() {
        test::RowCursor menu = main_menu();
        open_external_program(menu, "Pack Programme");
        wait_for("Packer-Einstellungen");
    }

    EditorState labels_;  // the state the page rows are described over; only their labels are used
    int exit_code() {
        for (int i = 0; i < 100 && !host_exists("exit"); ++i) std::this_thread::sleep_for(50ms);
        const std::string code = read_host("exit");
        return code.empty() ? -1 : std::stoi(code);
    }

    std::string socket_;
};

TEST_F(MrvcfgTerminal, ASysopSetsUpSavesLoadsAndLeaves) {
    start();
    test::RowCursor menu = main_menu();
    // The Global page: noise off.
    to(menu, "Allgemeine Optionen");
    keys({"Enter"});
    wait_for("Krach machen");
    test::RowCursor global(MakeGlobalPage(labels_).rows);
    to(global, "Krach machen");
    keys({"Enter", "Escape"});
    // Check options: a check depth of 3.
    to(menu, "Check-Optionen");
    keys({"Enter"});
    test::RowCursor checks(MakeCheckOptionsPage(labels_).rows);
    to(checks, "Check Tiefe :");
    keys({"Enter", "BSpace"});
    type("3");
    keys({"Enter"});
    wait_for("Check Tiefe :       3");
    keys({"Escape"});
    // Directories: the virus directory typed in lower case.
    to(menu, "Verzeichnisse");
    keys({"Enter"});
    test::RowCursor dirs(MakeDirectoriesPage(labels_).rows);
    to(dirs, "Vir-Dir");
    keys({"Enter", "BSpace"});
    type("c:\\bbs\\vir");
    keys({"Enter"});
    wait_for("Vir-Dir  : C:\\BBS\\VIR");
    keys({"Escape"});
    wait_for("*");
    // Saved under a name typed in lower case.
    to(menu, "Speichere CFG-Datei");
    keys({"Enter", "BSpace"});
    type("node2");
    keys({"Enter"});
    wait_for("CFG gespeichert als :  NODE2.CFG");
    keys({"Enter"});
    wait_for("CFG : NODE2");
    // Nothing unsaved: Esc leaves without a question.
    keys({"Escape"});
    EXPECT_EQ(exit_code(), 0);
    std::string expected = LayoutDefaults();
    expected[1036] = 0;  // Noise
    expected[1124] = 3;  // CheckDepth
    expected.replace(873, 11, std::string("\x0A") + "C:\\BBS\\VIR");
    EXPECT_EQ(read_host("c/mrv/NODE2.CFG"), expected);
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.CFG"));

    // Loaded back; a change left with the question answered no.
    start();
    test::RowCursor menu_again = main_menu();
    to(menu_again, "Lese CFG-Datei");
    keys({"Enter"});
    wait_for("NODE2.CFG");
    keys({"Enter"});
    wait_for("NODE2.CFG geladen.");
    keys({"Enter"});
    wait_for("CFG : NODE2");
    to(menu_again, "Allgemeine Optionen");
    keys({"Enter"});
    test::RowCursor global_again(MakeGlobalPage(labels_).rows);
    to(global_again, "Krach machen");
    keys({"Enter", "Escape", "Escape"});
    wait_for("Konfiguration speichern ?");
    keys({"n"});
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(read_host("c/mrv/NODE2.CFG"), expected);

    // A change, and the question answered with Enter: saved as the default.
    start();
    keys({"Enter"});  // the Global page, the first item
    test::RowCursor global_last(MakeGlobalPage(labels_).rows);
    to(global_last, "Zoomende Fenster");
    keys({"Enter", "Escape", "Escape"});
    wait_for("Konfiguration speichern ?");
    keys({"Enter"});
    wait_for("Wie soll die Cfg-Datei heissen ?");
    keys({"Enter"});
    wait_for("CFG gespeichert als :  MORVANTE.CFG");
    keys({"Enter"});
    EXPECT_EQ(exit_code(), 0);
    std::string zoomless = LayoutDefaults();
    zoomless[1144] = 0;  // ZoomWindows
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), zoomless);
}

TEST_F(MrvcfgTerminal, AWrongSizedFileIsSaidAndEndsWithTwo) {
    write_host("c/mrv/MORVANTE.CFG", std::string(3884, '\0'));
    std::remove(host("exit").c_str());
    const std::string command = "env TERM=xterm-256color MRV_DRIVES=C=" + host("c") + " MRV_HOME=" + host("c/mrv") +
                                " sh -c '" + MRVCFG_BIN + " 2> " + host("err") + "; echo $? > " + host("exit") + "'";
    ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "25", command}).exit_code, 0);
    wait_for("Wrong Cfg-File-Format (or not this Version) !");
    keys({"Enter"});
    EXPECT_EQ(exit_code(), 2);
    EXPECT_NE(read_host("err").find("mrvcfg: Wrong Cfg-File-Format (or not this Version) !"), std::string::npos);
}

// Terminals the screens cannot use: the editor says why and ends with exit
// code 2 before it touches the terminal or a file.
TEST_F(MrvcfgTerminal, AnUnusableTerminalIsSaidAndEndsWithTwo) {
    struct Case {
        const char* term;  // nullptr: TERM not set
        const char* size;
        const char* message;
    };
    const Case cases[] = {
        {"xterm-kitty-unknown", "80", "Terminal type \"xterm-kitty-unknown\" is unknown to terminfo or cannot place the cursor"},
        {nullptr, "80", "TERM is not set"},
        {"xterm-256color", "79", "The terminal has 79x25, the screens need 80x25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::remove(host("exit").c_str());
        const std::string env = c.term ? std::string("env TERM=") + c.term : std::string("env -u TERM");
        const std::string command = env + " MRV_DRIVES=C=" + host("c") + " MRV_HOME=" + host("c/mrv") + " sh -c '" +
                                    MRVCFG_BIN + " 2> " + host("err") + "; echo $? > " + host("exit") + "'";
        tmux({"kill-server"});
        ASSERT_EQ(tmux({"new-session", "-d", "-x", c.size, "-y", "25", command}).exit_code, 0);
        EXPECT_EQ(exit_code(), 2);
        EXPECT_NE(read_host("err").find(std::string("mrvcfg: ") + c.message), std::string::npos) << read_host("err");
    }
    EXPECT_FALSE(host_exists("c/mrv/MORVANTE.CFG"));
}

// The packer table as a file made from its layout: 20 rows of 420 bytes,
// rows 1 and 2 for ARJ and ZIP (extension at 173, programs at 13 and 93, a
// signature of eight bytes at 367), the others empty.
std::string PackerFileLayout() {
    std::string row1 = test::PascalRecord(420, {{13, "ARJ"}, {93, "ARJ"}, {173, "ARJ"}, {240, "a -e"}, {178, "e"}});
    row1.replace(367, 9, std::string("\x08\x60\xEA\x00\x00\x00\x00\x00\x00", 9));
    row1[389] = 5;  // LevelDiskFull
    std::string row2 = test::PascalRecord(420, {{13, "PKZIP"}, {93, "PKUNZIP"}, {173, "ZIP"}});
    row2.replace(367, 9, std::string("\x08PK\x03\x04\x00\x00\x00\x00", 9));
    std::string file = row1 + row2;
    for (int n = 3; n <= 20; ++n) file += std::string(420, '\0');
    return file;
}

// The packer editor: a long program path (wider than its field), a cycled
// mode, a signature byte (300 refused, then 97), an exit code, saved and
// compared byte for byte.
// tmux sends Home and End as ESC [1~ and ESC [4~, which the xterm entry the
// editor runs under does not name: they move all the same.
TEST_F(MrvcfgTerminal, HomeAndEndUnderTmuxWithAnXtermTerm) {
    start();
    keys({"End"});
    wait_for("Aktuelle Konfiguration so abspeichern");  // the last item's help
    keys({"Home"});
    wait_for("Globale Optionen (Port");
    keys({"Enter"});  // the first item's page
    wait_for("Allgemeine Optionen");
    keys({"Escape", "Escape"});
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(MrvcfgTerminal, PackerEditorSavesEveryKindOfField) {
    write_host("c/mrv/MORVANTE.PKI", PackerFileLayout());
    start();
    open_packer_editor();
    const std::string program = "C:\\TOOLS\\PACKERS\\ARJ\\ARJ.EXE";
    keys({"Down", "Enter", "BSpace"});
    type(program);
    keys({"Enter", "Escape"});  // the unpack name: Esc keeps it
    // Field 4 -> 2 -> 1 -> 17 (tmux's End is no End for an xterm): SFX Slow,
    // Repack on -AV, the signature.
    keys({"Up", "Up", "Up", "Enter", "Up", "Enter", "Up", "Enter"});
    wait_for("PackID-Editor");
    keys({"Enter", "BSpace"});
    type("300");
    keys({"Enter"});
    wait_for("erlaubt sind 0 bis 255");
    keys({"Enter", "BSpace"});
    type("97");
    keys({"Enter", "Escape", "Up", "Enter", "Enter", "BSpace"});
    type("7");
    keys({"Enter", "Escape"});
    wait_for("Packe SFX Slow");
    EXPECT_NE(screen().find(" Repack on -AV"), std::string::npos) << screen();
    keys({"Escape"});
    wait_for("Packer-Konfiguration speichern?");
    keys({"Enter", "Escape", "Escape"});
    EXPECT_EQ(exit_code(), 0);
    std::string expected = PackerFileLayout();
    expected.replace(13, 1 + program.size(), static_cast<char>(program.size()) + program);
    expected[376] = 1;   // SfxMode
    expected[388] = 1;   // Repack
    expected[368] = 97;  // PackId byte 1
    expected[389] = 7;   // LevelDiskFull
    EXPECT_EQ(read_host("c/mrv/MORVANTE.PKI"), expected);
}

// The scanner page: parameters longer than the field, a level out of
// range refused, the other level, the linked virus switches; saved as the
// default configuration.
TEST_F(MrvcfgTerminal, ScannerPageFieldsReachTheRecord) {
    start();
    test::RowCursor menu = main_menu();
    open_external_program(menu, "Viren Scanner");
    wait_for("Virus-Scanner");
    const std::string more(70, 'Z');
    test::RowCursor page(MakeScannerPage(labels_).rows);
    to(page, "Scan Par");
    keys({"Enter"});
    for (int i = 0; i < 6; ++i) keys({"Right"});  // behind "/NOMEM"
    type(" " + more);
    keys({"Enter"});
    to(page, "Virus ELvl 1");
    keys({"Enter", "BSpace"});
    type("300");
    keys({"Enter"});
    wait_for("erlaubt sind 0 bis 255");
    to(page, "Virus ELvl 2");
    keys({"Enter", "BSpace"});
    type("99");
    keys({"Enter"});
    to(page, "Booten bei Virus");
    keys({"Enter"});
    wait_for("LogOut bei Virus : \xE2\x96\xA0");
    keys({"Escape", "Escape"});
    to(menu, "Speichere Default");
    keys({"Enter"});
    wait_for("O.K.!");
    keys({"Enter", "Escape"});
    EXPECT_EQ(exit_code(), 0);
    std::string expected = LayoutDefaults();
    const std::string params = "/NOMEM " + more;
    expected.replace(375, 1 + params.size(), static_cast<char>(params.size()) + params);
    expected[1460] = 99;  // VirusLevel2
    expected[1377] = 1;   // BootOnVirus
    expected[1378] = 1;   // LogoutOnVirus
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CFG"), expected);
}

// The area editor over a FILES.RA of 255 areas: the marks of the area
// file above area 200 are kept, and the file holds all 255 areas.
TEST_F(MrvcfgTerminal, AreaEditorKeepsAllAreasOfTheBoard) {
    std::string files_ra;
    for (int n = 1; n <= 255; ++n) files_ra += test::FilesRaBytes("Area " + std::to_string(n), "C:\\F");
    write_host("c/ra/FILES.RA", files_ra);
    auto are = [](std::initializer_list<int> marks) {
        std::string bytes(2 + 255 * 4, '\0');
        bytes[0] = static_cast<char>(255);
        for (int n : marks) bytes[2 + static_cast<std::size_t>(n - 1) * 4] = 1;
        return bytes;
    };
    write_host("c/mrv/MORVANTE.ARE", are({201, 255}));
    start("RA=C:\\\\RA");
    test::RowCursor menu = main_menu();
    to(menu, "File-Base");
    keys({"Enter", "IC"});
    wait_for("Area-Konfiguration");
    keys({"Space"});
    wait_for("   1\xE2\x94\x82 \xE2\x96\xA0 \xE2\x94\x82" "Area 1 ");
    keys({"Escape"});
    wait_for("Area-Setup speichern ?");
    keys({"Enter"});
    wait_for("MORVANTE.ARE saved");
    keys({"Enter", "Escape", "Escape"});
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(read_host("c/mrv/MORVANTE.ARE"), are({1, 201, 255}));
}

// The colour editor: one colour changed in the grid and saved at once;
// MORVANTE.CLR is the 16 colours and 255 zero bytes.
TEST_F(MrvcfgTerminal, ColourEditorSavesTheTable) {
    start();
    keys({"Enter", "Enter"});
    wait_for("Farben speichern");
    keys({"Enter"});
    wait_for("Color-Table");
    keys({"Down", "Enter", "Up", "Enter", "Escape", "Escape", "Escape"});
    EXPECT_EQ(exit_code(), 0);
    const unsigned char colours[16] = {0x00, 0x18, 0x1E, 0x1E, 0x17, 0x1E, 0x5D, 0x5F,
                                       0x14, 0x74, 0x1B, 0x1E, 0x75, 0x01, 0x71, 0x70};
    std::string expected(271, '\0');
    for (std::size_t i = 0; i < 16; ++i) expected[i] = static_cast<char>(colours[i]);
    EXPECT_EQ(read_host("c/mrv/MORVANTE.CLR"), expected);
}

// "Add CRC" on a file of 10,000,000 bytes: the line keeps its blank before
// the CRC, and the checker's reader of the list takes it.
TEST_F(MrvcfgTerminal, ACrcEntryOfTenMillionBytesIsReadBack) {
    write_host("c/up/BIG.BIN", std::string(10000000, 'b'));
    start("", host("c/up"));
    test::RowCursor menu = main_menu();
    to(menu, "Verzeichnisse");
    keys({"Enter"});
    test::RowCursor dirs(MakeDirectoriesPage(labels_).rows);
    to(dirs, "Add CRC");
    keys({"Enter"});
    wait_for("BIG.BIN");
    keys({"Enter"});
    wait_for("Added: C:\\UP\\BIG.BIN");
    keys({"Enter", "Escape", "Escape"});
    EXPECT_EQ(exit_code(), 0);
    const std::string line = read_host("c/mrv/MORVANTE.CRC");
    EXPECT_EQ(line.substr(0, 9), "10000000 ");
    EXPECT_EQ(line.substr(line.size() - 20), "   \"C:\\UP\\BIG.BIN\"\r\n");
    const auto list = ReadCrcFile("C:\\MRV\\", "MORVANTE");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].size, 10000000);
    EXPECT_EQ(list[0].crc.view(), line.substr(9, 8));
}

// A save into a directory the editor may not write: the box says so, the
// page keeps the edit, the old file stays. Run as "nobody" when the tests
// run as root (root writes everywhere).
TEST_F(MrvcfgTerminal, AFailedSaveInAReadOnlyDirectoryKeepsTheEditsAndTheOldFile) {
    std::string as_user;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv";
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        for (const char* dir : {"", "c", "c/notools"}) chmod(host(dir).c_str(), 0755);
    }
    write_host("c/mrv/MORVANTE.PKI", PackerFileLayout());
    chmod(host("c/mrv").c_str(), 0555);
    start("", "", as_user);
    open_packer_editor();
    keys({"Enter", "BSpace"});
    type("lzh");
    keys({"Enter", "Escape"});
    wait_for("Packer-Konfiguration speichern?");
    keys({"Enter"});
    wait_for("Nicht gespeichert: MORVANTE.PKI (DOS-Fehler 5");
    keys({"Enter"});
    wait_for("Extension    LZH");
    keys({"Escape"});
    wait_for("Packer-Konfiguration speichern?");
    keys({"n", "Escape", "Escape"});
    EXPECT_EQ(exit_code(), 0);
    chmod(host("c/mrv").c_str(), 0755);
    EXPECT_EQ(read_host("c/mrv/MORVANTE.PKI"), PackerFileLayout());
}

// The screen's rows as characters (tmux gives UTF-8).
std::vector<std::u32string> Cells(const std::string& utf8_screen) {
    std::vector<std::u32string> rows;
    std::u32string row;
    for (std::size_t i = 0; i < utf8_screen.size();) {
        const auto lead = static_cast<unsigned char>(utf8_screen[i]);
        if (lead == '\n') {
            rows.push_back(row);
            row.clear();
            ++i;
            continue;
        }
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? lead : lead & (0x7F >> len);
        for (std::size_t k = 1; k < len && i + k < utf8_screen.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8_screen[i + k]) & 0x3F);
        }
        row.push_back(c);
        i += len;
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

bool IsFrame(char32_t c) { return c >= 0x2500 && c <= 0x257F; }  // lines and corners

// Every page of the editor at 80x25 in German and in English, reached by
// the same keys: no English text covers a line of a frame the German page
// draws (a shorter English title lets the frame line run on), and the
// texts of the table stand at their places.
TEST_F(MrvcfgTerminal, EveryPageInBothLanguages) {
    struct Visit {
        const char* page;
        std::function<void()> open;
    };
    const auto menu_item = [this](const char* item) {
        return [this, item] {
            test::RowCursor menu = main_menu();
            to(menu, item);
            keys({"Enter"});
        };
    };
    const auto external = [this](const char* item) {
        return [this, item] {
            test::RowCursor menu = main_menu();
            open_external_program(menu, item);
        };
    };
    const Visit visits[] = {
        {"main menu", [] {}},
        {"global", menu_item("Allgemeine Optionen")},
        {"colours", [this, global = menu_item("Allgemeine Optionen")] {
             global();
             keys({"Enter"});  // "Farb-Konfig", the first row
         }},
        {"check options", menu_item("Check-Optionen")},
        {"repack", menu_item("Umpack-Optionen")},
        {"reject", menu_item("Dateien abweisen")},
        {"descriptions", menu_item("Beschreibungen")},
        {"directories", menu_item("Verzeichnisse")},
        {"external programs", menu_item("Externe Programme")},
        {"scanner", external("Viren Scanner")},
        {"packers", external("Pack Programme")},
        {"file base", menu_item("File-Base")},
        {"file door", menu_item("File-Door")},
        {"save as", menu_item("Speichere CFG-Datei")},
    };
    // Page, language, and a text at its column and row (from 1); the first
    // text of each page and language is waited for.
    struct Expected {
        const char* page;
        const char* lang;
        int column, row;
        std::string text;
    };
    const Expected expected[] = {
#include "tests/editor/pages_in_both_languages.inc"
    };
    // A server of its own for each run: a new session started while the
    // server before it still goes down may go down with it.
    const std::string socket = socket_;
    int run = 0;
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.page);
        std::vector<std::u32string> shown[2];
        for (int l = 0; l < 2; ++l) {
            const std::string lang = l == 0 ? "de" : "en";
            tmux({"kill-server"});
            socket_ = socket + "-" + std::to_string(++run);
            start("MRV_LANG=" + lang);
            visit.open();
            bool waited = false;
            for (const Expected& e : expected) {
                if (e.page != std::string_view(visit.page) || e.lang != lang || waited) continue;
                wait_for(e.text);
                waited = true;
            }
            if (!waited) std::this_thread::sleep_for(500ms);
            const std::string text = screen();
            shown[l] = Cells(text);
            for (const Expected& e : expected) {
                if (e.page != std::string_view(visit.page) || e.lang != lang) continue;
                SCOPED_TRACE(lang + ": " + e.text);
                const auto rows = Cells(text + "\n");
                ASSERT_LT(static_cast<std::size_t>(e.row - 1), rows.size()) << text;
                const std::u32string want = Cells(e.text + "\n")[0];
                EXPECT_EQ(rows[static_cast<std::size_t>(e.row - 1)].substr(static_cast<std::size_t>(e.column - 1), want.size()),
                          want)
                    << text;
            }
        }
        for (std::size_t y = 0; y < shown[0].size(); ++y) {
            for (std::size_t x = 0; x < shown[0][y].size(); ++x) {
                if (!IsFrame(shown[0][y][x])) continue;
                const bool framed = y < shown[1].size() && x < shown[1][y].size() && IsFrame(shown[1][y][x]);
                EXPECT_TRUE(framed) << "column " << x + 1 << ", row " << y + 1;
            }
        }
    }
}

}  // namespace
}  // namespace mrv
