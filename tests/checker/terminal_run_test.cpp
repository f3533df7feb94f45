// The real morvante in a real terminal (tmux): the action screen of a run,
// read off the terminal after the run.
#include <chrono>
#include <thread>

#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

class Terminal : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        // A socket name unique to this process keeps this tmux server apart from any other test or
        // session.
        socket_ = "mrvtest" + std::to_string(getpid());
    }
    void TearDown() override {
        // Killing the server also ends the session and the program in it, even when a test stops
        // part way.
        tmux({"kill-server"});
        TempDrives::TearDown();
    }
    test::ProgramRun tmux(std::vector<std::string> args) {
        // Reading the configuration from /dev/null keeps any user tmux settings out of the pane.
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return test::RunProgram("/usr/bin/tmux", args, {{"TERM", "xterm-256color"}});
    }
    std::string socket_;
};

TEST_F(Terminal, ActionScreenOfARealRun) {
    // Without tmux there is nothing to drive, so the test is skipped rather than failed.
    if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
    make_host_dir("c/mrv");
    write_host("c/up/foo.zip", "PK");
    // MRV_DRIVES maps drive C onto the temporary host directory, and /N:3 selects node 3, which
    // shows as N:3 on the screen and names the log MRVHK003.LOG.
    const std::string command = "env TERM=xterm-256color MRV_DRIVES=C=" + host("c") + " MRV_HOME=" + host("c/mrv") +
                                " " + MORVANTE_BIN + " " + host("c/up/foo.zip") + " /N:3";
    // The pane keeps the last picture: no alternate screen, kept after the end.
    ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "27", command, ";", "set-option", "remain-on-exit", "on", ";",
                    "set-window-option", "alternate-screen", "off"})
                  .exit_code,
              0);
    std::string dead;
    // Poll up to 100 times at 100 ms, giving the run about ten seconds; pane_dead prints 1 once
    // the program has exited.
    for (int i = 0; i < 100 && dead.find('1') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dead = tmux({"list-panes", "-F", "#{pane_dead}"}).output;
    }
    ASSERT_NE(dead.find('1'), std::string::npos) << "the run did not end";
    // -p prints the captured pane to standard output.
    const std::string screen = tmux({"capture-pane", "-p"}).output;
    EXPECT_NE(screen.find("╒═╡ Äcktschen-Screen ╞═"), std::string::npos) << screen;
    EXPECT_NE(screen.find("│  FILE "), std::string::npos) << screen;
    EXPECT_NE(screen.find("█MORVANTE█   Entpacke Archiv      Lösche Unerwünscht   Erneuere FileBase"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("██▄▄▄▄▄▄▄▄▄▄ Messie:"), std::string::npos) << screen;
    // The status line must carry the node number given on the command line.
    EXPECT_NE(screen.find("│N:3│P:1│ZIP│286│OVR│D│♫"), std::string::npos) << screen;
    EXPECT_NE(read_host("c/mrv/MRVHK003.LOG").find("Completed the session."), std::string::npos);
}

}  // namespace
}  // namespace mrv
