// The real morvante in real terminals: tmux, and pseudo terminals read by
// pyte's terminal emulator, with the terminal types, sizes and locales
// sysops have.
#include <chrono>
#include <regex>
#include <thread>

#include <unistd.h>

#include "config/cfg_record.h"
#include "tests/support/pty_screen.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

class Terminal : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        socket_ = "mrvtest" + std::to_string(getpid());
    }
    void TearDown() override {
        tmux({"kill-server"});
        CheckerBoard::TearDown();
    }
    test::ProgramRun tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return test::RunProgram("/usr/bin/tmux", args, {{"TERM", "xterm-256color"}});
    }
    std::string socket_;
};

// The action screen of a real run in tmux, in German (the default) and in
// English: the same frame and disk, the boxes' texts in the run's language.
TEST_F(Terminal, ActionScreenOfARealRun) {
    if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
    write_host("c/src/readme.txt", "hello\n");
    write_config(CfgRecord::Defaults());  // ZoomWindows on
    struct Language {
        const char* name;
        const char* env;  // put before the program
        const char* title;
        const char* first_row;
        const char* second_row;
    } languages[] = {
        {"German", "", "╒═╡ Äcktschen-Screen ╞═", "█  FOO   █   Entpacke Archiv      Lösche Unerwünscht   Erneuere FileBase",
         "█  ZIP   █   Viren Suche"},
        {"English", "MRV_LANG=en ", "╒═╡ Action screen ╞═", "█  FOO   █   Unpack archive       Delete unwanted      Update file base",
         "█  ZIP   █   Virus scan"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        tmux({"kill-server"});
        std::remove(host("c/up/MV-UAC.DAT").c_str());
        zip("c/up/foo.zip", {"readme.txt"});
        const std::string command = "env TERM=xterm-256color " + std::string(language.env) +
                                    "MRV_CLAMAV_DB=" + host("c/db/test.hdb") + " MRV_DRIVES=C=" + host("c") +
                                    " MRV_HOME=" + host("c/mrv") + " " + MORVANTE_BIN + " " + host("c/up/foo.zip") +
                                    " /N:3";
        // The pane keeps the last picture: no alternate screen, kept after
        // the end; the result line and the summary below it scroll its top
        // into the history.
        ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "27", command, ";", "set-option", "remain-on-exit", "on",
                        ";", "set-window-option", "alternate-screen", "off"})
                      .exit_code,
                  0);
        std::string dead;
        for (int i = 0; i < 100 && dead.find('1') == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            dead = tmux({"list-panes", "-F", "#{pane_dead}"}).output;
        }
        ASSERT_NE(dead.find('1'), std::string::npos) << "the run did not end";
        const std::string screen = tmux({"capture-pane", "-p", "-S", "-10"}).output;
        EXPECT_NE(screen.find(language.title), std::string::npos) << screen;
        EXPECT_NE(screen.find("│  FILE "), std::string::npos) << screen;
        // The disk shows the archive checked last.
        EXPECT_NE(screen.find(language.first_row), std::string::npos) << screen;
        EXPECT_NE(screen.find(language.second_row), std::string::npos) << screen;
        EXPECT_NE(screen.find("██▄▄▄▄▄▄▄▄▄▄ Messie:"), std::string::npos) << screen;
        EXPECT_NE(screen.find("│N:3│P:1│ZIP│286│OVR│D│♫"), std::string::npos) << screen;
        // The result line and the log are the same in every language.
        EXPECT_NE(screen.find(host("c/up/foo.zip") + ": No problems detected -> "), std::string::npos) << screen;
        EXPECT_NE(screen.find("■ 1 Files found and processed."), std::string::npos) << screen;
        EXPECT_NE(read_host("c/mrv/MRVHK003.LOG").find("Completed the session."), std::string::npos);
    }
}

// A board with one upload and the default record (ZoomWindows on, as a
// sysop's first record is), the checker run in a pseudo terminal.
class TerminalRun : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        if (!test::PtyAvailable()) GTEST_SKIP() << "python3-pyte is not installed";
        write_host("c/src/readme.txt", "hello\n");
        zip("c/up/foo.zip");
        write_config(CfgRecord::Defaults());
    }
    void zip(const std::string& rel) { CheckerBoard::zip(rel, {"readme.txt"}); }
    // xterm in a UTF-8 locale unless the options say otherwise.
    test::PtyOptions options(std::vector<std::string> steps, int cols = 80, int rows = 25) {
        test::PtyOptions o;
        o.cols = cols;
        o.rows = rows;
        o.cwd = host("c/up");
        o.env = board_env(Drives::C, {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}});
        o.steps = std::move(steps);
        return o;
    }
    test::PtyRun run(const std::vector<std::string>& args, const test::PtyOptions& o) {
        return test::RunInPty(MORVANTE_BIN, args, o);
    }
};

constexpr const char* kStatusCells = "│286│OVR│D│♫";

bool HasWord(const std::string& text, const std::string& word) {
    return std::regex_search(text, std::regex("(^|\\s)" + word + "(\\s|$)"));
}

TEST_F(TerminalRun, DefaultRecordShowsTheWholeActionScreenWhileAPackerRuns) {
    // The zoom opens over what is behind it: banner, boxes and the status
    // cells stay while the packer runs in its DOS window.
    const auto r = run({"FOO.ZIP", "/N:3"}, options({"wait=DosScreen", "snap", "end"}));
    ASSERT_FALSE(r.timed_out) << r.output;
    ASSERT_EQ(r.screens.size(), 1u);
    const std::string& screen = r.screens[0];
    EXPECT_NE(test::ScreenRow(screen, 1).find("■ MORVANTE 4.0 ■"), std::string::npos) << screen;
    EXPECT_NE(test::ScreenRow(screen, 3).find("╒═╡ Äcktschen-Screen ╞"), std::string::npos) << screen;
    EXPECT_NE(test::ScreenRow(screen, 6).find("Entpacke Archiv"), std::string::npos) << screen;
    EXPECT_NE(screen.find("DosScreen"), std::string::npos) << screen;  // over the logo
    EXPECT_NE(test::ScreenRow(screen, 25).find(std::string("│N:3│P:1│ZIP") + kStatusCells), std::string::npos)
        << screen;
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(TerminalRun, FiftyRowsUseTheFiftyRowLayout) {
    const auto r = run({"FOO.ZIP"}, options({"wait=Messie:", "snap", "end"}, 80, 50));
    ASSERT_EQ(r.screens.size(), 1u) << r.output;
    const std::string& screen = r.screens[0];
    EXPECT_NE(test::ScreenRow(screen, 50).find(kStatusCells), std::string::npos) << screen;
    // 10 + 13 desktop rows, then the logo from row 25: its slogan on row 32.
    EXPECT_NE(test::ScreenRow(screen, 32).find("Upload-Check"), std::string::npos) << screen;
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(TerminalRun, AnUnreadableConfigurationShowsItsBox) {
    write_host("c/mrv/BAD.CFG", "short");
    const auto r = run({"FOO.ZIP", "/C:bad"}, options({"wait=Wrong Cfg-File-Format", "snap", "keys=\\r", "end"}));
    ASSERT_EQ(r.screens.size(), 1u) << r.output;
    EXPECT_NE(r.screens[0].find("╒═╡ [ENTER] ╞"), std::string::npos) << r.screens[0];
    EXPECT_EQ(r.exit_code, 2);
}

TEST_F(TerminalRun, AMissingConfigurationIsNamedOnStandardErrorBeforeAnyScreen) {
    const auto r = run({"FOO.ZIP", "/C:nothere"}, options({"end", "snap"}));
    ASSERT_EQ(r.screens.size(), 1u) << r.output;
    EXPECT_EQ(test::ScreenRow(r.screens[0], 1), "MORVANTE: /C:nothere: Couldn't find CFG-File: C:\\MRV\\NOTHERE.CFG");
    EXPECT_EQ(r.exit_code, 2);
}

// Once the screen is down, a run by hand says what it did: the result line
// of each upload and the summary stay on the terminal.
TEST_F(TerminalRun, TheEndLeavesTheResultsAndTheSummaryOnTheTerminal) {
    zip("c/up/bar.zip");
    const auto r = run({"*.ZIP"}, options({"end", "snap"}));
    ASSERT_EQ(r.screens.size(), 1u) << r.output;
    const std::string& screen = r.screens[0];
    for (const std::string line : {host("c/up/bar.zip") + ": No problems detected -> ",
                                   host("c/up/foo.zip") + ": No problems detected -> ",
                                   std::string("■ 2 Files found and processed.")}) {
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
    EXPECT_LT(screen.find("bar.zip"), screen.find("foo.zip"));
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(TerminalRun, TheTerminalIsGivenBackOnEveryWayOut) {
    // A normal end, a request to stop while a message box waits, a fault
    // the run reports (the Xfd exit file cannot be made) and a fatal signal:
    // the terminal is back in line mode with echo each time; the last two
    // leave the report and end as "not checked" (exit code 3).
    ASSERT_EQ(test::RunProgram("/usr/bin/arj", {"a", "-y", host("c/up/BAR.ARJ"), "readme.txt"}, {}, host("c/src")).exit_code, 0);
    make_host_dir("c/up/BAR.XS1");
    write_host("c/mrv/BAD.CFG", "short");  // a message box that waits
    CfgRecord cfg = CfgRecord::Defaults();
    cfg.XfdDoor = 1;
    write_config(cfg);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> steps;
        int exit_code;
        bool report;
    } cases[] = {
        {"normal end", {"FOO.ZIP"}, {"end", "stty"}, 0, false},
        {"asked to stop", {"FOO.ZIP", "/C:bad"}, {"wait=Wrong Cfg-File-Format", "signal=TERM", "end", "stty"}, 2, false},
        {"reported fault", {"BAR.ARJ"}, {"end", "stty"}, 3, true},
        {"fatal signal", {"FOO.ZIP", "/C:bad"}, {"wait=Wrong Cfg-File-Format", "signal=SEGV", "end", "stty"}, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(host("c/mrv/MORVANTE.ERR").c_str());
        const auto r = run(c.args, options(c.steps));
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_TRUE(HasWord(r.stty, "icanon") && HasWord(r.stty, "echo") && HasWord(r.stty, "icrnl")) << r.stty;
        EXPECT_EQ(host_exists("c/mrv/MORVANTE.ERR"), c.report);
    }
}

TEST_F(TerminalRun, TerminalsTheScreensCannotUseRunWithoutThem) {
    // An unknown terminal type, none at all, or one too small: no failed
    // upload, the running text and a result line instead, and a log.
    struct Case {
        std::string term;  // "" for none
        int cols, rows;
        std::string why;
    };
    std::vector<Case> cases = {
        {"syncterm-nowhere", 200, 25, "Terminal type \"syncterm-nowhere\" is unknown"},
        {"", 200, 25, "TERM is not set"},
        {"xterm", 79, 25, "The terminal has 79x25, the screens need 80x25"},
    };
    // kitty's type, where this machine's terminfo lacks it (ncurses-term has it).
    if (test::RunProgram("/usr/bin/infocmp", {"xterm-kitty"}, {}).exit_code != 0) {
        cases.push_back({"xterm-kitty", 200, 25, "Terminal type \"xterm-kitty\" is unknown"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::remove(host("c/mrv/MORVANTE.LOG").c_str());
        auto o = options({"end", "snap"}, c.cols, c.rows);
        if (!c.term.empty()) {
            o.env["TERM"] = c.term;
        } else {
            o.env.erase("TERM");
        }
        const auto r = run({"FOO.ZIP"}, o);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        ASSERT_EQ(r.screens.size(), 1u) << r.output;
        std::string text = r.screens[0];
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());  // lines wrapped at 79 columns
        EXPECT_NE(text.find(c.why), std::string::npos) << r.screens[0];
        EXPECT_NE(text.find(host("c/up/foo.zip") + ": No problems detected -> " + host("c/up/foo.zip")), std::string::npos)
            << r.screens[0];
        const std::string log = read_host("c/mrv/MORVANTE.LOG");
        EXPECT_NE(log.find("! " + c.why), std::string::npos) << log;
        EXPECT_NE(log.find("Completed the session."), std::string::npos) << log;
    }
}

TEST_F(TerminalRun, TheLinuxConsoleShowsTheScreenAndIsLeftCleared) {
    // The console has no second page: the last picture must not stay; what
    // stands there afterwards is the run's result and summary.
    auto o = options({"wait=Messie:", "snap", "end", "snap"});
    o.env["TERM"] = "linux";
    const auto r = run({"FOO.ZIP"}, o);
    ASSERT_EQ(r.screens.size(), 2u) << r.output;
    EXPECT_NE(test::ScreenRow(r.screens[0], 1).find("MORVANTE 4.0"), std::string::npos) << r.screens[0];
    EXPECT_NE(test::ScreenRow(r.screens[0], 25).find(kStatusCells), std::string::npos) << r.screens[0];
    const std::string& after = r.screens[1];
    EXPECT_EQ(test::ScreenRow(after, 1) + test::ScreenRow(after, 2), host("c/up/foo.zip") + ": No problems detected -> " + host("c/up/foo.zip"))
        << after;
    EXPECT_EQ(test::ScreenRow(after, 3), "■ 1 Files found and processed.") << after;
    EXPECT_EQ(after.find("MORVANTE 4.0"), std::string::npos) << after;
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(TerminalRun, WithoutAUtf8LocaleLinesComeFromTheLineDrawingSet) {
    auto o = options({"wait=Messie:", "snap", "end"});
    o.env["LANG"] = "C";
    o.eight_bit = true;
    const auto r = run({"FOO.ZIP"}, o);
    ASSERT_EQ(r.screens.size(), 1u) << r.output;
    const std::string& screen = r.screens[0];
    EXPECT_EQ(test::ScreenRow(screen, 3).rfind("▒┌─┤ Acktschen-Screen ├─", 0), 0u) << screen;
    EXPECT_NE(test::ScreenRow(screen, 1).find("Upload-Checker fur BBS"), std::string::npos) << screen;
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(TerminalRun, CancelKeys) {
    // Alt+Q is no Esc: the walk goes on to its end.
    make_host_dir("c/alt");
    for (const char* name : {"a01", "a02", "a03"}) zip(std::string("c/alt/") + name + ".zip");
    auto r = run({"C:\\ALT\\*.ZIP"}, options({"wait=A01", "keys=\\x1bq", "end"}));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(read_host("c/mrv/MORVANTE.LOG").find("\xFE 3 Files found and processed."), std::string::npos);

    // The minus key cancels the walk.
    make_host_dir("c/walk");
    for (int i = 1; i <= 10; ++i) zip("c/walk/a" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zip");
    std::remove(host("c/mrv/MORVANTE.LOG").c_str());
    r = run({"C:\\WALK\\*.ZIP"}, options({"wait=A01", "keys=-", "end"}));
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const std::string log = read_host("c/mrv/MORVANTE.LOG");
    EXPECT_NE(log.find("CANCELLED!"), std::string::npos) << log;
    EXPECT_EQ(log.find("A10.ZIP"), std::string::npos) << log;
}

}  // namespace
}  // namespace mrv
