/*
 * Runs a real helper child, built as PRINT_ARGS_BIN and copied to D:\BIN\printarg, through the
 * exec layer. The tests check how DOS paths in arguments become host paths, how exits, signals,
 * time limits, watches and start failures map to ExecResult and its DOS exit code, how the command
 * processor handles redirection and drive changes, and what windowed and swapped runs put on
 * screen. SetUp installs a Recorder console before InitToolkit and InitExec, and TearDown puts the
 * previous console back. The child's output lines come back in ExecResult::output, which said()
 * searches.
 */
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
        // Every call copies all rows of Screen80 rather than the passed cells, so each picture
        // holds the whole screen as it was then.
        std::vector<std::string> rows;
        for (int y = 1; y <= Screen80().rows(); ++y) rows.push_back(Screen80().row_text(y));
        pictures.push_back(rows);
    }
    // Searches every recorded picture, so text that was shown and later removed still counts.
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
        // InstallConsole hands back the console it replaced; it is kept so TearDown can restore
        // it.
        previous_ = InstallConsole(std::move(rec));
        InitToolkit(25);
        InitExec(80, 25);
        // The swapped run expects its redirect file REDIR$$$.TMP here, in C:\MRV, which SetUp
        // creates.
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
    // Starts a program, keeping its result for said().
    const ExecResult& run(std::string_view program, std::string_view arguments) {
        // last_ keeps only the latest result, so out() and said() always read the most recent run.
        last_ = PlainExec(program, arguments);
        return last_;
    }
    const std::vector<std::string>& out() const { return last_.output; }
    bool said(const std::string& line) const {
        // A line must match exactly; a substring is not enough.
        return std::find(out().begin(), out().end(), line) != out().end();
    }

    ExecResult last_;
    Recorder* recorder_ = nullptr;
    std::unique_ptr<Console> previous_;
};

TEST_F(Runner, DosPathsBecomeHostPathsAndTheChildStartsInTheCurrentDirectory) {
    make_host_dir("c/work");
    ASSERT_TRUE(fs().change_dir("C:\\WORK"));
    const ExecResult& r =
        run("D:\\BIN\\PRINTARG", "x  -ZC:\\BBS\\LOGO.TXT\tC:\\WORK\\*.* *.* \\UP\\FOO.ZIP !C:\\MRV\\LIST.UNW Q:\\X");
    EXPECT_EQ(r.end, ExecResult::End::Exited);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.start_error(), 0);
    EXPECT_TRUE(said("cwd=" + host("c/work"))) << out().front();
    EXPECT_TRUE(said("arg=x"));
    EXPECT_TRUE(said("arg=-Z" + host("c/BBS/LOGO.TXT")));
    EXPECT_TRUE(said("arg=" + host("c/work") + "/*.*"));
    EXPECT_TRUE(said("arg=*.*"));
    EXPECT_TRUE(said("arg=" + host("c/UP/FOO.ZIP")));
    EXPECT_TRUE(said("arg=!" + host("c/mrv/LIST.UNW")));
    EXPECT_TRUE(said("arg=Q:\\X"));  // no such drive: as typed
    // Standard error lines are gathered into output as well.
    EXPECT_TRUE(said("stderr line"));
}

TEST_F(Runner, ExitCodesSignalsAndStartFailures) {
    using End = ExecResult::End;
    write_host("d/bin/plain.txt", "not a program");
    write_host("d/bin/bad", "\x7f" "ELF garbage");
    chmod(host("d/bin/bad").c_str(), 0755);
    struct Case {
        const char* program;
        const char* arguments;
        End end;
        int detail;  // the exit code, the signal or the DOS error
        std::uint16_t dos_exit_code;
    };
    const Case cases[] = {
        {"D:\\BIN\\PRINTARG", "--exit 7", End::Exited, 7, 7},
        {"D:\\BIN\\PRINTARG", "--signal 9", End::Signalled, 9, exec_result::kAbnormalEnd + 9},
        {"D:\\BIN\\NOPE", "", End::StartRefused, 2, 0x300 + 2},
        {"D:\\BIN", "", End::StartRefused, 5, 0x300 + 5},            // a directory
        {"D:\\BIN\\PLAIN.TXT", "", End::StartRefused, 5, 0x300 + 5},  // not executable
        {"D:\\BIN\\BAD", "", End::StartRefused, 11, 0x300 + 11},      // executable, but no program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ExecResult& r = run(c.program, c.arguments);
        EXPECT_EQ(r.end, c.end);
        // The field compared with detail depends on the expected end: exit_code, signal or
        // start_error().
        EXPECT_EQ(c.end == End::Exited ? r.exit_code : c.end == End::Signalled ? r.signal : r.start_error(), c.detail);
        // ran() is false only for the rows whose start was refused.
        EXPECT_EQ(r.ran(), c.end != End::StartRefused);
        EXPECT_EQ(r.dos_exit_code(), c.dos_exit_code);
    }
}

TEST_F(Runner, TimeLimitEndsAHangingChild) {
    Exec().time_limit_seconds = 1;
    const auto start = Clock::now();
    const ExecResult& r = run("D:\\BIN\\PRINTARG", "--sleep 30");
    EXPECT_EQ(r.end, ExecResult::End::TimedOut);
    EXPECT_EQ(r.dos_exit_code(), exec_result::kAbnormalEnd + 15);  // SIGTERM
    // The 10-second bound shows the child was ended at the limit rather than left to sleep its
    // full 30 seconds.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0);
}

TEST_F(Runner, TheWatchEndsAChildItNoLongerWants) {
    int looks = 0;
    // The watch is asked repeatedly while the child runs: an empty string keeps it going, anything
    // else ends it and becomes stop_reason. The third call returns "enough", and looks staying at
    // 3 shows it is not asked again afterwards.
    Exec().watch = [&looks] { return ++looks < 3 ? std::string() : std::string("enough"); };
    const ExecResult stopped = run("D:\\BIN\\PRINTARG", "--sleep 30");
    EXPECT_EQ(stopped.end, ExecResult::End::Stopped);
    EXPECT_EQ(stopped.stop_reason, "enough");
    EXPECT_EQ(stopped.dos_exit_code(), exec_result::kAbnormalEnd + 15);  // SIGTERM
    EXPECT_EQ(looks, 3);
    // A child that ends on its own is not stopped, and the watch is asked
    // only while it runs.
    looks = 0;
    // This watch always returns empty, so the child ends on its own with code 7.
    Exec().watch = [&looks] { return ++looks > 0 ? std::string() : std::string("never"); };
    const ExecResult ran = run("D:\\BIN\\PRINTARG", "--exit 7");
    EXPECT_EQ(ran.end, ExecResult::End::Exited);
    EXPECT_EQ(ran.exit_code, 7);
    EXPECT_TRUE(ran.stop_reason.empty());
    // Cleared because the lambda refers to the local looks, which goes away when the test returns.
    Exec().watch = nullptr;
}

TEST_F(Runner, CommandProcessorRedirectsAndSelectsDrives) {
    using End = ExecResult::End;
    write_host("c/mrv/in.txt", "from the file\n");
    // COMSPEC is unset here, so this is the built-in processor's name.
    const std::string comspec = ResolveComspec().program;
    EXPECT_EQ(run(comspec, "/C D:\\BIN\\PRINTARG --cat <C:\\MRV\\IN.TXT").dos_exit_code(), 0);
    EXPECT_TRUE(said("from the file"));
    EXPECT_EQ(run(comspec, "/C D:\\BIN\\PRINTARG one >C:\\MRV\\OUT.TXT").dos_exit_code(), 0);
    // '>>' appends, so OUT.TXT holds the lines from both runs.
    EXPECT_EQ(run(comspec, "/C D:\\BIN\\PRINTARG two >>C:\\MRV\\OUT.TXT").dos_exit_code(), 0);
    const std::string written = read_host("c/mrv/OUT.TXT");
    EXPECT_NE(written.find("arg=one\n"), std::string::npos);
    EXPECT_NE(written.find("arg=two\n"), std::string::npos);
    EXPECT_TRUE(said("stderr line"));  // standard error was not redirected
    // "/C D:" changes the current drive of the shared file system, as the next line checks.
    EXPECT_EQ(run(comspec, "/C D:").dos_exit_code(), 0);
    EXPECT_EQ(fs().current_drive(), 'D');

    const ExecResult bad_redirection = run(comspec, "/C D:\\BIN\\PRINTARG >");
    EXPECT_EQ(bad_redirection.end, End::RedirectionFailed);
    EXPECT_EQ(bad_redirection.dos_exit_code(), exec_result::kRedirection);
    const ExecResult missing = run(comspec, "/C NOPE.EXE");
    EXPECT_EQ(missing.end, End::NotFound);
    EXPECT_EQ(missing.start_error(), 0);
    EXPECT_EQ(missing.dos_exit_code(), exec_result::kNotFound);
    const ExecResult no_input = run(comspec, "/C D:\\BIN\\PRINTARG <C:\\MRV\\NONE.TXT");
    EXPECT_EQ(no_input.end, End::RedirectionFailed);
    EXPECT_EQ(no_input.start_error(), 2);
    // A missing input file adds its start error, 2, to kRedirection.
    EXPECT_EQ(no_input.dos_exit_code(), exec_result::kRedirection + 2);
}

TEST_F(Runner, SwapExecResultCodes) {
    using End = ExecResult::End;
    write_host("d/bin/RUN.BAT", "@echo off\r\n");
    struct Case {
        const char* program;
        const char* arguments;
        End end;
        std::uint16_t dos_exit_code;
    };
    const Case cases[] = {
        {"PRINTARG.EXE", "--exit 3", End::NotFound, 0x200},  // not on PATH
        {"D:\\BIN\\PRINTARG.EXE", "--exit 3", End::Exited, 3},
        {"*.EXE", "", End::NotFound, 0x203},
        {"D:\\BIN\\RUN.BAT", "", End::StartRefused, 0x300 + 11},  // a DOS batch file
        {"D:\\BIN\\PRINTARG.EXE", "A >X >Y", End::RedirectionFailed, exec_result::kRedirection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The table expects different NotFound codes for a name not on PATH (0x200) and a wildcard
        // (0x203). A batch file is refused, and redirection inside the arguments is parsed as in
        // ParseTable, so "A >X >Y" fails.
        const ExecResult r = SwapExec(c.program, c.arguments, 0x207, 0xFFFF, false);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.dos_exit_code(), c.dos_exit_code);
    }
}

TEST_F(Runner, WindowShowsTheOutputAndSwappedRunUsesTheRedirectFile) {
    // EXECWIN shows the child's output in a framed window that the recorder catches, and still
    // returns the output lines.
    const ExecResult windowed = EXECWIN("D:\\BIN\\PRINTARG", "hello");
    EXPECT_EQ(windowed.dos_exit_code(), 0);
    EXPECT_NE(std::find(windowed.output.begin(), windowed.output.end(), "arg=hello"), windowed.output.end());
    EXPECT_TRUE(recorder_->shown("\xD5\xCD\xB5 DosScreen: \xC6"));
    EXPECT_TRUE(recorder_->shown("arg=hello"));
    EXPECT_EQ(Screen80().row_text(14).find("arg=hello"), std::string::npos);  // the window is gone again

    // EXECSWAP sends standard output to the redirect file, so only standard error reaches said().
    last_ = EXECSWAP("D:\\BIN\\PRINTARG.EXE", "--exit 1");
    EXPECT_EQ(last_.end, ExecResult::End::Exited);
    EXPECT_EQ(last_.exit_code, 1);
    EXPECT_TRUE(recorder_->shown("\xCD\xCD\xB5 Schwabbin'... \xC6"));
    EXPECT_TRUE(recorder_->shown("[ Spawn.. ]"));
    EXPECT_FALSE(host_exists("c/mrv/REDIR$$$.TMP"));  // deleted afterwards
    EXPECT_FALSE(said("arg=--exit"));                  // standard output went to the file
    EXPECT_TRUE(said("stderr line"));

    Exec().SwapOn = false;
    // With SwapOn turned off, ScanExec still runs the child and passes its exit code, 2, through.
    EXPECT_EQ(ScanExec("D:\\BIN\\PRINTARG", "--exit 2").dos_exit_code(), 2);
}

}  // namespace
}  // namespace mrv
