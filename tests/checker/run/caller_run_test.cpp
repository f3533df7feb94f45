// The real morvante with a caller on its line: pyte's terminal emulator on
// the far end of a pseudo terminal, a socket pair or the door's own
// standard input and output.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "checker/screens/local_screens.h"
#include "config/cfg_record.h"
#include "config/colour_table.h"
#include "tests/support/caller_terminal.h"
#include "tests/support/checker_board.h"
#include "tests/support/pty_screen.h"

namespace mrv {
namespace {

class CallerRun : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        if (!test::PtyAvailable()) GTEST_SKIP() << "python3-pyte is not installed";
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/EICAR.COM", test::kEicar);
        zip("c/up/FOO.ZIP", {"README.TXT"});
        cfg_ = defaults();  // COM port 1, ANSI detected
    }
    test::CallerRun run(test::CallerOptions o, const std::vector<std::string>& args = {"FOO.ZIP"}) {
        write_config(cfg_);
        o.cwd = host("c/up");
        o.env = board_env(Drives::C);
        return test::RunWithCaller(MORVANTE_BIN, args, o);
    }
    std::string log() { return read_host("c/mrv/MORVANTE.LOG"); }
    static std::uint8_t role(ColourTable::Role r) { return ColourTable{}[r]; }

    CfgRecord cfg_;
};

// The caller's picture before the checker cleared it at the end.
const test::CallerScreen* MirroredScreen(const test::CallerRun& r) {
    for (const auto& s : r.screens) {
        if (s.row(3).find("╒") != std::string::npos) return &s;
    }
    return nullptr;
}

TEST_F(CallerRun, AnsiTerminalOnAPtySeesTheActionScreenInItsColours) {
    test::CallerOptions o;
    o.answer = true;
    const auto r = run(o);
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const test::CallerScreen* s = MirroredScreen(r);
    ASSERT_NE(s, nullptr) << r.output;
    const std::string banner = Cp437ToUtf8(Banner());
    EXPECT_NE(s->row(1).find(banner.substr(0, banner.size() - 1)), std::string::npos) << s->text();
    const int banner_x = 1 + (80 - static_cast<int>(Banner().size())) / 2;
    EXPECT_EQ(s->attr(banner_x + 2, 1), role(ColourTable::ScreenTitle));
    std::string desk;
    for (int i = 0; i < 80; ++i) desk += "▓";
    EXPECT_EQ(s->row(2), desk);
    EXPECT_EQ(s->attr(40, 2), role(ColourTable::ScreenDesktop));
    std::string top = "▓╒";
    for (int i = 0; i < 76; ++i) top += "═";
    EXPECT_EQ(s->row(3), top + "╕▓");
    EXPECT_EQ(s->attr(2, 3), role(ColourTable::WindowFrame));
    EXPECT_EQ(s->row(4).rfind("▓│  FILE", 0), 0u) << s->text();
    EXPECT_EQ(s->attr(5, 4), role(ColourTable::ActionBaseMode));
    EXPECT_EQ(s->attr(80, 4), 0x08);  // the window's shadow
    // The disk shows the archive checked last.
    EXPECT_NE(s->row(6).find("█  FOO   █"), std::string::npos) << s->text();
    EXPECT_NE(s->row(7).find("█  ZIP   █"), std::string::npos) << s->text();
    EXPECT_EQ(s->attr(7, 6), role(ColourTable::ActionDiskLabel));
    EXPECT_NE(s->row(5).find(" SFX-Konvertierung    Lese/Schreibe DIZ    GIF/PCX/MOD-Datei"), std::string::npos);
    EXPECT_NE(s->row(9).find("██▄▄▄▄▄▄▄▄▄▄ Messie:"), std::string::npos) << s->text();
    // Unpacking has run (done); exactly one box is running.
    EXPECT_EQ(s->attr(16, 6), role(ColourTable::ActionDone));
    EXPECT_EQ(s->attr(16, 5), role(ColourTable::ActionInactive));
    int running = 0;
    for (int y = 5; y <= 8; ++y) {
        for (int x : {16, 37, 58}) running += s->attr(x, y) == role(ColourTable::ActionActive);
    }
    EXPECT_EQ(running, 1) << s->text();
    // The shadow row, the logo in the desktop's foreground on black, the status row.
    EXPECT_EQ(s->attr(1, 11), role(ColourTable::ScreenDesktop));
    EXPECT_EQ(s->attr(3, 11), 0x08);
    const std::string slogan = Cp437ToUtf8(LogoPicture()[7]);
    EXPECT_NE(s->row(19).find(slogan.substr(slogan.find_first_not_of(' '), 20)), std::string::npos) << s->text();
    EXPECT_EQ(s->attr(5, 13), role(ColourTable::ScreenDesktop) & 0x0F);
    EXPECT_EQ(s->attr(1, 13), role(ColourTable::ScreenDesktop));
    EXPECT_NE(s->row(23).find("Ihr Upload wird geprüft"), std::string::npos) << s->text();
    // The end clears the caller's screen.
    EXPECT_EQ(r.screens.back().text(), std::string(24, '\n'));

    const std::string l = log();
    for (const char* line : {"\xFE Found FOSSIL.\r\n", "\xFE Carrier detected.\r\n", "\xFE User knows ANSI\r\n"}) {
        EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
    }
}

TEST_F(CallerRun, SilentTerminalGetsPlainTextAfterTheQuery) {
    const auto r = run({});
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    ASSERT_FALSE(r.screens.empty());
    const std::string text = r.screens.back().text();
    EXPECT_EQ(text.find("\x1B"), std::string::npos);
    EXPECT_NE(text.find("■ MORVANTE 4.0 ■"), std::string::npos) << text;
    EXPECT_NE(text.find("█▓▓▒▒░░ [1] files done   Bad : [0]    Virus : [0] ░░▒▒▓▓█"), std::string::npos) << text;
    EXPECT_NE(log().find("\xFE User doesn't accepted ANSI :((\r\n"), std::string::npos) << log();
}

TEST_F(CallerRun, ACallerWhoGoesAwayChangesNothing) {
    // The caller hangs up once the action screen is there: on a pty, on
    // the door's own terminal (SIGHUP), on a socket; and one that stops
    // reading. The upload is checked and converted as without a caller.
    zip("c/up/BAR.ZIP", {"README.TXT"});
    // Every upload is scanned, each scan a second late: the caller's end
    // goes while the checker still has screens to send, however fast the
    // rest of the check is.
    write_host("c/bin/latescan", std::string("#!/bin/sh\nsleep 1\nexec ") + TOOLS_DIR + "/scan \"$@\"\n");
    chmod(host("c/bin/latescan").c_str(), 0755);
    cfg_.ScannerPath = "C:\\BIN\\LATESCAN";
    cfg_.ScanAlways = 1;
    struct Case {
        const char* name;
        test::CallerOptions options;
        const char* reason;
    } cases[] = {
        {"pty", {"pty", true, "Messie:", false, {}, ""}, "! Caller lost ("},
        {"stdio", {"stdio", true, "Messie:", false, {}, ""}, "! Caller lost ("},
        {"socket", {"socket", true, "Messie:", false, {}, ""}, "! Caller lost ("},
        {"stops reading", {"socket", true, "", true, {}, ""}, "! Caller lost (the caller took nothing for 5 seconds)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        std::remove(host("c/up/MV-UAC.DAT").c_str());  // both uploads are new again
        const auto r = run(c.options, {"*.ZIP"});
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, 0) << r.output;
        if (!c.options.drop_on.empty()) {
            EXPECT_TRUE(r.dropped) << r.output;
        }
        const std::string l = log();
        EXPECT_NE(l.find(c.reason), std::string::npos) << l;
        EXPECT_EQ(l.find("Caller lost"), l.rfind("Caller lost")) << l;  // once
        EXPECT_EQ(l.find("CANCELLED"), std::string::npos) << l;
        EXPECT_NE(l.find("BAR.ZIP" + std::string(47, '.') + "No problems detected"), std::string::npos) << l;
        EXPECT_NE(l.find("\xFE 2 Files found and processed."), std::string::npos) << l;
    }
}

TEST_F(CallerRun, LogoutOnVirusHangsUpTheSocket) {
    for (const bool logout : {true, false}) {
        SCOPED_TRACE(logout ? "LogoutOnVirus" : "caller stays");
        cfg_.LogoutOnVirus = logout;
        cfg_.AnsiMode = 0;
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        std::remove(host("c/up/EVIL.VIR").c_str());
        zip("c/up/EVIL.ZIP", {"EICAR.COM"});
        test::CallerOptions o;
        o.link = "socket";
        const auto r = run(o, {"EVIL.ZIP"});
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, 1) << r.output;  // an infected single upload
        EXPECT_TRUE(host_exists("c/up/EVIL.VIR"));
        ASSERT_FALSE(r.screens.empty());
        // The caller who stays sees the summary over the archive's line.
        const std::string text = r.screens.back().text();
        EXPECT_EQ(text.find("[EVIL.ZIP] -=>") != std::string::npos, logout) << text;
        EXPECT_EQ(text.find("Virus : [1]") == std::string::npos, logout) << text;
        if (logout) {
            EXPECT_TRUE(r.eof) << r.output;
        }
        EXPECT_EQ(log().find("\xFE The caller's line was hung up.\r\n") != std::string::npos, logout) << log();
    }
}

TEST_F(CallerRun, ComPortZeroAndBaseModeSendNothing) {
    struct Case {
        const char* name;
        int port;
        std::vector<std::string> args;
    } cases[] = {
        {"COM port 0", 0, {"FOO.ZIP"}},
        {"base mode", 1, {"/BASE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        cfg_.ComPort = static_cast<std::uint8_t>(c.port);
        test::CallerOptions o;
        o.answer = true;
        const auto r = run(o, c.args);
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.bytes, 0) << r.output;
        EXPECT_NE(log().find("\xFE Fossil-Actions disabled\r\n"), std::string::npos) << log();
    }
}

}  // namespace
}  // namespace mrv
