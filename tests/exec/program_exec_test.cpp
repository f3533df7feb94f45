#include "exec/program_exec.h"

#include <chrono>
#include <filesystem>

#include <sys/stat.h>

#include "exec/command_resolution.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps every picture the runner shows.
struct Recorder : test::ScriptedConsole {
    void present(std::span<const ScreenCell>, int, int, int, int) override {
        std::vector<std::string> rows;
        for (int y = 1; y <= Screen80().rows(); ++y) rows.push_back(Screen80().row_text(y));
        pictures.push_back(rows);
    }
    bool shown(const std::string& text) const {
        for (const auto& p : pictures) {
            for (const auto& row : p) {
                if (row.find(text) != std::string::npos) return true;
            }
        }
        return false;
    }
    std::vector<std::vector<std::string>> pictures;
};

class Runner : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        auto rec = std::make_unique<Recorder>();
        recorder_ = rec.get();
        previous_ = InstallConsole(std::move(rec));
        InitToolkit(25);
        InitExec(80, 25);
        Exec().redirect_dir = "C:\\MRV\\";
        ForgetComspec();
        // The test child under a DOS-looking name: D:\BIN\PRINTARG.EXE finds "printarg".
        make_host_dir("d/bin");
        make_host_dir("c/mrv");
        std::filesystem::copy_file(PRINT_ARGS_BIN, host("d/bin/printarg"));
        chmod(host("d/bin/printarg").c_str(), 0755);
    }
    void TearDown() override {
        InstallConsole(std::move(previous_));
        TempDrives::TearDown();
    }
    std::vector<std::string>& out() { return Exec().last_output; }
    bool said(const std::string& line) {
        return std::find(out().begin(), out().end(), line) != out().end();
    }

    Recorder* recorder_ = nullptr;
    std::unique_ptr<Console> previous_;
};

TEST_F(Runner, DosPathsBecomeHostPathsAndTheChildStartsInTheCurrentDirectory) {
    make_host_dir("c/work");
    ASSERT_TRUE(fs().change_dir("C:\\WORK"));
    const std::uint16_t code =
        PlainExec("D:\\BIN\\PRINTARG", "x  -ZC:\\BBS\\LOGO.TXT\tC:\\WORK\\*.* *.* \\UP\\FOO.ZIP !C:\\MRV\\LIST.UNW Q:\\X");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Exec().StartError, 0);
    EXPECT_TRUE(said("cwd=" + host("c/work"))) << out().front();
    EXPECT_TRUE(said("arg=x"));
    EXPECT_TRUE(said("arg=-Z" + host("c/BBS/LOGO.TXT")));
    EXPECT_TRUE(said("arg=" + host("c/work") + "/*.*"));
    EXPECT_TRUE(said("arg=*.*"));
    EXPECT_TRUE(said("arg=" + host("c/UP/FOO.ZIP")));
    EXPECT_TRUE(said("arg=!" + host("c/mrv/LIST.UNW")));
    EXPECT_TRUE(said("arg=Q:\\X"));  // no such drive: as typed
    EXPECT_TRUE(said("stderr line"));
}

TEST_F(Runner, ExitCodesSignalsAndStartFailures) {
    EXPECT_EQ(PlainExec("D:\\BIN\\PRINTARG", "--exit 7"), 7);
    EXPECT_EQ(Exec().DosExitCode, 7);
    EXPECT_EQ(PlainExec("D:\\BIN\\PRINTARG", "--signal 9"), exec_result::kAbnormalEnd + 9);
    EXPECT_EQ(PlainExec("D:\\BIN\\NOPE", ""), 0x300 + 2);
    EXPECT_EQ(Exec().StartError, 2);
    EXPECT_EQ(PlainExec("D:\\BIN", ""), 0x300 + 5);  // a directory
    write_host("d/bin/plain.txt", "not a program");
    EXPECT_EQ(PlainExec("D:\\BIN\\PLAIN.TXT", ""), 0x300 + 5);  // not executable
    write_host("d/bin/bad", "\x7f" "ELF garbage");
    chmod(host("d/bin/bad").c_str(), 0755);
    EXPECT_EQ(PlainExec("D:\\BIN\\BAD", ""), 0x300 + 11);  // executable, but no program
}

TEST_F(Runner, TimeLimitEndsAHangingChild) {
    Exec().time_limit_seconds = 1;
    const auto start = Clock::now();
    EXPECT_EQ(PlainExec("D:\\BIN\\PRINTARG", "--sleep 30"), exec_result::kAbnormalEnd + 15);  // SIGTERM
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0);
}

TEST_F(Runner, TheWatchEndsAChildItNoLongerWants) {
    int looks = 0;
    Exec().watch = [&looks] { return ++looks < 3; };
    Exec().StopReason = "enough";
    EXPECT_EQ(PlainExec("D:\\BIN\\PRINTARG", "--sleep 30"), exec_result::kAbnormalEnd + 15);  // SIGTERM
    EXPECT_TRUE(Exec().Stopped);
    EXPECT_FALSE(Exec().TimedOut);
    EXPECT_EQ(looks, 3);
    // A child that ends on its own is not stopped, and the watch is asked
    // only while it runs.
    looks = 0;
    Exec().watch = [&looks] { return ++looks > 0; };
    EXPECT_EQ(PlainExec("D:\\BIN\\PRINTARG", "--exit 7"), 7);
    EXPECT_FALSE(Exec().Stopped);
    Exec().watch = nullptr;
}

TEST_F(Runner, CommandProcessorRedirectsAndSelectsDrives) {
    write_host("c/mrv/in.txt", "from the file\n");
    const std::string comspec = ResolveComspec().program;
    EXPECT_EQ(PlainExec(comspec, "/C D:\\BIN\\PRINTARG --cat <C:\\MRV\\IN.TXT"), 0);
    EXPECT_TRUE(said("from the file"));
    EXPECT_EQ(PlainExec(comspec, "/C D:\\BIN\\PRINTARG one >C:\\MRV\\OUT.TXT"), 0);
    EXPECT_EQ(PlainExec(comspec, "/C D:\\BIN\\PRINTARG two >>C:\\MRV\\OUT.TXT"), 0);
    const std::string written = read_host("c/mrv/OUT.TXT");
    EXPECT_NE(written.find("arg=one\n"), std::string::npos);
    EXPECT_NE(written.find("arg=two\n"), std::string::npos);
    EXPECT_TRUE(said("stderr line"));  // standard error was not redirected
    EXPECT_EQ(PlainExec(comspec, "/C D:"), 0);
    EXPECT_EQ(fs().current_drive(), 'D');
    EXPECT_EQ(PlainExec(comspec, "/C D:\\BIN\\PRINTARG >"), exec_result::kRedirection);
    EXPECT_EQ(PlainExec(comspec, "/C NOPE.EXE"), exec_result::kNotFound);
    EXPECT_EQ(PlainExec(comspec, "/C D:\\BIN\\PRINTARG <C:\\MRV\\NONE.TXT"), exec_result::kRedirection + 2);
}

TEST_F(Runner, SwapExecResultCodes) {
    EXPECT_EQ(SwapExec("PRINTARG.EXE", "--exit 3", 0x207, 0xFFFF, false), 0x200);  // not on PATH
    EXPECT_EQ(SwapExec("D:\\BIN\\PRINTARG.EXE", "--exit 3", 0x207, 0xFFFF, false), 3);
    EXPECT_EQ(SwapExec("*.EXE", "", 0x207, 0xFFFF, false), 0x203);
    write_host("d/bin/RUN.BAT", "@echo off\r\n");
    EXPECT_EQ(SwapExec("D:\\BIN\\RUN.BAT", "", 0x207, 0xFFFF, false), 0x300 + 11);  // a DOS batch file
    EXPECT_EQ(SwapExec("D:\\BIN\\PRINTARG.EXE", "A >X >Y", 0x207, 0xFFFF, false), exec_result::kRedirection);
}

TEST_F(Runner, WindowShowsTheOutputAndSwappedRunUsesTheRedirectFile) {
    EXPECT_EQ(EXECWIN("D:\\BIN\\PRINTARG", "hello"), 0);
    EXPECT_TRUE(recorder_->shown("\xD5\xCD\xB5 DosScreen: \xC6"));
    EXPECT_TRUE(recorder_->shown("arg=hello"));
    EXPECT_EQ(Screen80().row_text(14).find("arg=hello"), std::string::npos);  // the window is gone again

    EXPECT_EQ(EXECSWAP("D:\\BIN\\PRINTARG.EXE", "--exit 1"), 1);
    EXPECT_EQ(Exec().DosError, 1);
    EXPECT_TRUE(recorder_->shown("\xCD\xCD\xB5 Schwabbin'... \xC6"));
    EXPECT_TRUE(recorder_->shown("[ Spawn.. ]"));
    EXPECT_FALSE(host_exists("c/mrv/REDIR$$$.TMP"));  // deleted afterwards
    EXPECT_FALSE(said("arg=--exit"));                  // standard output went to the file
    EXPECT_TRUE(said("stderr line"));

    Exec().SwapOn = false;
    EXPECT_EQ(ScanExec("D:\\BIN\\PRINTARG", "--exit 2"), 2);
}

}  // namespace
}  // namespace mrv
