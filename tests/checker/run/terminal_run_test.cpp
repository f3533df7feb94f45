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
        socket_ = "mrvtest" + std::to_string(getpid());
    }
    void TearDown() override {
        tmux({"kill-server"});
        TempDrives::TearDown();
    }
    test::ProgramRun tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
        return test::RunProgram("/usr/bin/tmux", args, {{"TERM", "xterm-256color"}});
    }
    std::string socket_;
};

TEST_F(Terminal, ActionScreenOfARealRun) {
    if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
    make_host_dir("c/mrv");
    make_host_dir("c/up");
    write_host("c/src/readme.txt", "hello\n");
    ASSERT_EQ(test::RunProgram("/usr/bin/zip", {"-q", host("c/up/foo.zip"), "readme.txt"}, {}, host("c/src")).exit_code, 0);
    write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n");
    const std::string command = "env TERM=xterm-256color MRV_CLAMAV_DB=" + host("c/db/test.hdb") +
                                " MRV_DRIVES=C=" + host("c") + " MRV_HOME=" + host("c/mrv") +
                                " " + MORVANTE_BIN + " " + host("c/up/foo.zip") + " /N:3";
    // The pane keeps the last picture: no alternate screen, kept after the end.
    ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "27", command, ";", "set-option", "remain-on-exit", "on", ";",
                    "set-window-option", "alternate-screen", "off"})
                  .exit_code,
              0);
    std::string dead;
    for (int i = 0; i < 100 && dead.find('1') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dead = tmux({"list-panes", "-F", "#{pane_dead}"}).output;
    }
    ASSERT_NE(dead.find('1'), std::string::npos) << "the run did not end";
    const std::string screen = tmux({"capture-pane", "-p"}).output;
    EXPECT_NE(screen.find("╒═╡ Äcktschen-Screen ╞═"), std::string::npos) << screen;
    EXPECT_NE(screen.find("│  FILE "), std::string::npos) << screen;
    // The disk shows the archive checked last.
    EXPECT_NE(screen.find("█  FOO   █   Entpacke Archiv      Lösche Unerwünscht   Erneuere FileBase"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("█  ZIP   █   Viren Suche"), std::string::npos) << screen;
    EXPECT_NE(screen.find("██▄▄▄▄▄▄▄▄▄▄ Messie:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("│N:3│P:1│ZIP│286│OVR│D│♫"), std::string::npos) << screen;
    EXPECT_NE(read_host("c/mrv/MRVHK003.LOG").find("Completed the session."), std::string::npos);
}

}  // namespace
}  // namespace mrv
