// The real mrvcfg in a real terminal (tmux, 80x25), driven by keys as a
// sysop types them; the files it writes are compared with records built
// from the layout table.
#include <chrono>
#include <thread>

#include <unistd.h>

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
    void start() {
        std::remove(host("exit").c_str());
        const std::string command = "env TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin MRV_TOOLS=" +
                                    host("c/notools") + " MRV_DRIVES=C=" + host("c") + " MRV_HOME=" + host("c/mrv") +
                                    " sh -c '" + MRVCFG_BIN + "; echo $? > " + host("exit") + "'";
        tmux({"kill-server"});
        ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "25", command}).exit_code, 0);
        wait_for("Haupt-Menue");
    }
    std::string screen() { return tmux({"capture-pane", "-p"}).output; }
    void wait_for(std::string_view text) {
        for (int i = 0; i < 100; ++i) {
            if (screen().find(text) != std::string::npos) return;
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << "the screen never showed \"" << text << "\":\n" << screen();
    }
    // Keys by their tmux names ("Enter", "Down", "Escape"), one at a time
    // with a pause, so that Esc is never read as the start of an Alt key.
    void keys(std::initializer_list<std::string> names) {
        for (const auto& k : names) {
            tmux({"send-keys", k});
            std::this_thread::sleep_for(120ms);
        }
    }
    void type(const std::string& text) {
        tmux({"send-keys", "-l", text});
        std::this_thread::sleep_for(120ms);
    }
    int exit_code() {
        for (int i = 0; i < 100 && !host_exists("exit"); ++i) std::this_thread::sleep_for(50ms);
        const std::string code = read_host("exit");
        return code.empty() ? -1 : std::stoi(code);
    }

    std::string socket_;
};

TEST_F(MrvcfgTerminal, ASysopSetsUpSavesLoadsAndLeaves) {
    start();
    // The Global page: noise off.
    keys({"Enter"});
    wait_for("Krach machen");
    keys({"Down", "Down", "Enter", "Escape"});
    // Check options: a check depth of 3.
    keys({"Down", "Enter", "Up", "Enter", "BSpace"});
    type("3");
    keys({"Enter"});
    wait_for("Check Tiefe :       3");
    keys({"Escape"});
    // Directories: the virus directory typed in lower case.
    keys({"Down", "Down", "Down", "Down", "Enter", "Up", "Up", "Up", "Enter", "BSpace"});
    type("c:\\bbs\\vir");
    keys({"Enter"});
    wait_for("Vir-Dir  : C:\\BBS\\VIR");
    keys({"Escape"});
    wait_for("*");
    // Saved under a name typed in lower case.
    keys({"Down", "Down", "Down", "Down", "Down", "Enter", "BSpace"});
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
    keys({"Up", "Up", "Up", "Enter"});
    wait_for("NODE2.CFG");
    keys({"Enter"});
    wait_for("NODE2.CFG geladen.");
    keys({"Enter"});
    wait_for("CFG : NODE2");
    keys({"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Enter", "Down", "Down", "Enter", "Escape", "Escape"});
    wait_for("Konfiguration speichern ?");
    keys({"n"});
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(read_host("c/mrv/NODE2.CFG"), expected);

    // A change, and the question answered with Enter: saved as the default.
    start();
    keys({"Enter", "Down", "Enter", "Escape", "Escape"});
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

}  // namespace
}  // namespace mrv
