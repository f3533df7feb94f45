#include "checker/drivers/morvante_app.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "checker/archive/staged_archive.h"
#include "checker/bases/left_entry.h"
#include "checker/drivers/argument_check.h"
#include "checker/drivers/command_line.h"
#include "checker/drivers/do_ezy.h"
#include "checker/drivers/do_ra.h"
#include "checker/drivers/do_ra200.h"
#include "checker/drivers/do_wme.h"
#include "checker/drivers/dos_bbs.h"
#include "checker/drivers/file_driver.h"
#include "checker/drivers/init_config.h"
#include "checker/screens/checker_screen.h"
#include "checker/screens/local_screens.h"
#include "checker/services/not_checked.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/exit_codes.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/log/error_report.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "config/board_files.h"
#include "config/config_messages.h"
#include "config/program_home.h"
#include "exec/program_exec.h"
#include "platform/caller_line.h"
#include "platform/dos_filesystem.h"
#include "platform/drive_map.h"
#include "platform/fatal_signals.h"
#include "platform/message_catalog.h"
#include "platform/multitasker.h"
#include "platform/platform_notices.h"
#include "platform/terminal_console.h"
#include "tui/internal_error.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr const char* kProgramTitle = "Morvante v.4.0";
constexpr const char* kVersionLine = "MORVANTE 4.0 (Linux) - upload checker for BBS file areas";

// A message box on a terminal waits this long for its key: the checker may
// run unattended under a board that shares its terminal, and the caller is
// waiting for the upload.
constexpr int kMessageWaitMs = 30 * 1000;

// The loaders' messages: screen lines on the checker's screen, log lines in
// the run's log, message boxes on the terminal (plain text without one).
class CheckerMessages : public ConfigMessages {
public:
    void alert(std::string_view text) override {
        if (!ActiveConsole().interactive()) return ConfigMessages::alert(text);
        AlertBox(text);
    }
    void print(std::string_view text, std::uint8_t attribute) override { Screen().write_line(text, attribute); }
    void log(std::string_view text) override { LogLine(text); }
};

// On a terminal the checker shows its screens (the 50-row layout where the
// terminal has 50 rows); without one (under an upload processor), or on one
// it cannot draw on, it writes its running text and a result line per
// archive to standard output. No terminal setting may fail the run.
void UseTerminalIfThere() {
    const TerminalProbe probe = ProbeTerminal();
    if (const std::string problem = TerminalProblem(probe); !problem.empty()) {
        const std::string text = problem + ": running without the screens.";
        std::fprintf(stderr, "%s\n", text.c_str());
        AddPlatformNotice("! " + text);
    }
    if (probe.fit != TerminalFit::Usable) return;
    auto terminal = OpenTerminalConsole();
    if (!terminal) return;
    InstallConsole(std::move(terminal));
    InitToolkit(probe.text_rows);
    Toolkit().message_wait_ms = kMessageWaitMs;
    UseColourTable(Checker().config.colours);
    InstallScreen(std::make_unique<LocalScreens>());
    ErrorReport().ErrHook = ShowInternalError;
    PushScreen();  // the terminal's own screen, restored at the end
    Screen().show_start_screen();
}

// A door whose standard input and output are the caller's line ("stdio" as
// the setting of the port given with /P:, or of any port without it): the
// checker shows no screen there and writes no running text to it; SIGHUP
// means the caller has gone.
bool StandardOutputIsCallers(const std::vector<std::string>& params) {
    for (const auto& p : params) {
        if (p == "/U" || p == "/u") break;  // the uploader's name follows
        if (p.size() >= 3 && p[0] == '/' && (p[1] == 'P' || p[1] == 'p') && p[2] == ':') {
            const std::string value = p.substr(3);
            if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos) continue;
            const int port = std::stoi(value);
            return port >= 1 && port <= 8 && IsStdioLine(CallerLineSetting(port));
        }
    }
    for (int port = 1; port <= 8; ++port) {
        if (IsStdioLine(CallerLineSetting(port))) return true;
    }
    return false;
}

// A base mode this build has no driver for: nothing is checked, and the run
// says so where a nightly job and its sysop look (exit code 3, standard
// output, the log).
RunEnd NotBuilt(const char* driver, const char* base) {
    EmitDebugLine(driver);
    const std::string text = std::string("! ") + base + " (" + driver + ") is not available in this version: not checked.";
    Screen().write_line(text);
    LogLine(text);
    Screen().show_end_screen(ShownArchiveOf(Checker().run));
    return RunEnd::finished(3);
}

// Ezycom and WME keep an upload's entry in their own lists: their driver's
// writer finishes a conversion a run left, before any upload is checked.
void HandDownLeftEntryWriter() {
    if (IsBase(base_mode::Wme100)) {
        SetLeftEntryWriter(WmeFinishLeftEntry);
    } else if (IsBase(base_mode::Ezy102)) {
        SetLeftEntryWriter(EzyFinishLeftEntry);
    }
}

// The driver that serves the run, and how it says the run ends.
RunEnd Dispatch() {
    if (IsBase(base_mode::Ezy102)) return DO_EZY();
    if (IsBase(base_mode::Ra111)) return DORA();
    if (IsBase(base_mode::Ra200)) return DORA200();
    if (IsBase(base_mode::Sbbs116)) return DOSBBS();
    if (IsBase(base_mode::Wme100)) return DoWme();
    // RAFM 1.20 keeps its own area list; no driver reads it.
    if (IsRunMode(Base)) return NotBuilt("RAFM", IsBase(base_mode::Rafm120) ? "RAFM 1.20" : "The configured file base");
    if (IsRunMode(OneFileB)) return BPass();
    const std::vector<std::string>& params = Checker().run.params;
    const std::size_t at = IsRunMode(OneFileA) ? 1 : 0;
    return DOFILE(at < params.size() ? params[at] : std::string());
}

// What the screens show of this run, as the configuration and the command
// line set it up.
ScreenSetup ScreenSetupOf(const ConfigState& config, const RunState& run) {
    ScreenSetup setup;
    setup.colours = config.colours;
    setup.com_port = config.cfg.ComPort;
    setup.ansi_mode = config.cfg.AnsiMode;
    setup.base_run = run.RunMode == Base;
    setup.base_mode = config.cfg.BaseMode;
    setup.eft_cell = run.RunMode == OneFile && (config.cfg.EftDoor & 1);
    setup.xfd_cell = (run.RunMode == OneFile || run.RunMode == WildCard) && (config.cfg.XfdDoor & 1);
    setup.node_suffix = run.NodeSuffix;
    if (config.cfg.CvtPackIndex != 0 && config.cfg.CvtPackIndex < PackerTable::kRows) {
        setup.convert_extension = config.packers.rows[config.cfg.CvtPackIndex].Extension.str();
    }
    return setup;
}

// The start-up steps and the driver, up to the decision how the run ends.
RunEnd RunChecker() {
    RunState& run = Checker().run;
    if (auto end = InitConfig()) return *end;
    SetRunMode(run);
    HandDownLeftEntryWriter();
    if (auto end = OPENLOG()) return *end;
    for (const auto& notice : TakePlatformNotices()) LogLine(notice);
    EmitDebugLine("E_HAND_INST");
    ErrorReport().ErrPath = Checker().config.cfg.LogFile.str();
    SetErrFile();
    Screen().save_screen();
    if (auto end = CheckTmpDrive()) return *end;
    // What a run of this node that ended early left behind comes first.
    RecoverUnfinishedWork();
    TellScreens(ScreenSetupOf(Checker().config, run));
    Screen().show_action_screen();
    if (EscPressed()) return RunEnd::cancelled(true);
    return Dispatch();
}

}  // namespace

int RunMorvante(int argc, char** argv) {
    SelectMessageLanguage();
    std::vector<std::string> args(argv + 1, argv + argc);
    RunState& run = Checker().run;
    run.argv.assign(argv, argv + argc);

    // A drive map with a fault would send every path somewhere else: the
    // run stops before it touches anything, as with a bad configuration.
    {
        std::string error;
        auto drives = DosFileSystem::FromEnvironment(&error);
        if (!drives) {
            std::fprintf(stderr, "MORVANTE: %s: %s\n", DriveMap::kEnvVar, error.c_str());
            return exit_code::kConfig;
        }
        InstallDos(std::move(drives));
    }
    // An upload processor that stops reading our output does not end the run.
    IgnoreBrokenPipes();

    // Module initialisations: no multitasker, the error report without a
    // path or title yet, cancel signals instead of the Esc key.
    DetectMultitasker();
    ProgramHome home = LocateProgramHome(Dos(), "MORVANTE");
    InitErrorReport(home.HomeDir, home.ProgramName);
    InstallCancelSignals();
    InstallMessages(std::make_unique<CheckerMessages>());

    ErrorReport().ErrTitle = kProgramTitle;
    ErrorReport().ReportOn = true;
    // A fault ends the run as "not checked": whatever it interrupted must
    // not look checked to the upload processor.
    SetFaultExitCode(3);
    ErrorReport().LogHook = NoteRunTimeError;

    try {
        switch (FindLinuxRequest(args)) {
            case LinuxRequest::Version: Screen().write_line(kVersionLine); return exit_code::kDone;
            case LinuxRequest::Help:
                // The usage is plain text on standard output, where it stays
                // readable after the program ends.
                ShowUsage();
                Screen().write_line("");
                return exit_code::kDone;
            case LinuxRequest::None: break;
        }
        // A wrong command line ends here, before anything is made or
        // written: an upload hook must not take it for a checked upload.
        run.params = DosParameters(args);
        if (const auto error = CheckArguments(args, run.params, home.HomeDir)) {
            std::fprintf(stderr, "MORVANTE: %s\n", error->text.c_str());
            return error->exit_code;
        }
        if (const auto problem = PrepareProgramHome(home, Dos(), "MORVANTE")) {
            std::fprintf(stderr, "MORVANTE: %s\n", problem->c_str());
            return exit_code::kConfig;
        }
        ErrorReport().program_dir = home.HomeDir;
        SetErrFile();
        ReadColor(Checker().config.colours, home.HomeDir, Dos());
        run.ProcessedCount = 0;
        run.UploaderName.clear();
        if (StandardOutputIsCallers(run.params)) {
            KeepStandardOutputForCaller();
            SetHangupIsCarrierLoss(true);
        } else {
            UseTerminalIfThere();
        }
        InitExec(Screen80().cols(), Screen80().rows());
        // The one place the run ends.
        end_the_run(RunChecker());
    } catch (const RunTimeError& e) {
        OnFatalError(e.code(), ProgramOffsetOf(e.code_address()));
    } catch (const std::bad_alloc&) {
        OnFatalError(203, 0);
    }
}

}  // namespace mrv
