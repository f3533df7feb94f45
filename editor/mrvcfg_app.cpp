#include "editor/mrvcfg_app.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/string_helpers.h"
#include "common/log/append_file.h"
#include "common/log/error_report.h"
#include "common/run_error.h"
#include "config/board_files.h"
#include "config/config_messages.h"
#include "config/program_home.h"
#include "editor/cfg_files.h"
#include "editor/cfg_script.h"
#include "editor/editor_state.h"
#include "editor/main_menu.h"
#include "platform/dos_filesystem.h"
#include "platform/fatal_signals.h"
#include "platform/host_clock.h"
#include "platform/message_catalog.h"
#include "platform/multitasker.h"
#include "platform/pc_hardware.h"
#include "platform/terminal_console.h"
#include "tui/prompts.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

constexpr const char* kProgramTitle = "MRVCFG v.4.0";
constexpr const char* kBanner = TrNoop("MRVCFG v.4.0 (Linux)  -  Konfiguration f\x81r MORVANTE");
constexpr const char* kVersionLine = "MRVCFG 4.0 (Linux) - configuration editor for MORVANTE";

constexpr const char* kUsage =
    "Usage:\n"
    "  mrvcfg [/C:<file.CFG>]                 the full-screen editor (needs a terminal)\n"
    "  mrvcfg --show [<file>]                 print every field as \"Name = value\"\n"
    "  mrvcfg --set Name=value ... [--file <file>]\n"
    "                                         change fields and save the file\n"
    "  mrvcfg --set - [--file <file>]         the same, \"Name = value\" lines from standard input\n"
    "  mrvcfg --help | --version\n"
    "\n"
    "<file> is MORVANTE.CFG in the home directory when not given; a bare name\n"
    "(NODE2) means NODE2.CFG there. The home directory is MRV_HOME, or else\n"
    "$XDG_CONFIG_HOME/morvante (~/.config/morvante), made on first use;\n"
    "MRV_DRIVES maps DOS drives (\"C=/srv/bbs;D=/srv/files\").\n"
    "\n"
    "Values: texts in UTF-8 (stored in code page 437); paths as DOS paths\n"
    "(C:\\BBS\\VIR) or host paths (/srv/bbs/vir), which must exist as the pages\n"
    "require (LogFile: its directory); flags 0/1; BaseFlags as bit names\n"
    "(UpdateBase,ReadFileIdDiz) or a number; CvtPackIndex as a row number or\n"
    "an extension (ZIP). Values out of range, unknown names and texts too long\n"
    "for their field are refused with exit code 2, and the file stays as it was.\n"
    "--show output fed to --set - reproduces the file.\n"
    "\n"
    "Our own scanner and packers are stored by their DOS program names\n"
    "(SCAN.EXE), found again wherever the programs are installed.\n"
    "\n"
    "Example: mrvcfg --set ScannerPath=/usr/local/bin/scan VirDir=C:\\BBS\\VIR\n";

// The configuration loaders' messages on the editor's screen; boxes are
// also kept to be repeated on the terminal after the editor ends, and
// start-up lines that report a fault are shown again over the desktop.
class EditorMessages : public ConfigMessages {
public:
    void alert(std::string_view text) override {
        alerts.emplace_back(text);
        PushScreen();
        AlertBox(text);
        PopScreen();
    }
    void print(std::string_view text, std::uint8_t attribute) override {
        Screen80().set_attr(attribute);
        Screen80().writeln(text);
        if (!text.empty() && text.front() == '!') notes.emplace_back(text);
    }
    void bell() override { ActiveConsole().bell(); }

    std::vector<std::string> alerts;
    std::vector<std::string> notes;
};

// Gives the terminal back to the shell (the terminal console restores it
// when it goes).
void CloseTerminal() { InstallConsole(nullptr); }

// Before the run-time error report is written: the terminal back to the
// shell, and a line there that says where the report goes.
void OnInternalError() {
    CloseTerminal();
    const std::string& report = ErrorReport().report_path;
    const auto host = Dos().host_path_of(report);
    std::fprintf(stderr, "mrvcfg: an internal error stopped the editor; the report is written to %s\n",
                 host ? host->c_str() : Cp437ToUtf8(report).c_str());
}

void DrawDesktop(const EditorState& state) {
    TextScreen& s = Screen80();
    const ColourTable& colours = state.config.colours;
    s.window(1, 1, TextScreen::kCols, s.rows());
    s.gotoxy(1, 1);
    s.set_attr(colours[ColourTable::ScreenTitle]);
    WriteCentred(Tr(kBanner), TextScreen::kCols);
    for (int y = 2; y <= 23; ++y) {
        for (int x = 1; x <= TextScreen::kCols; ++x) s.put(x, y, ScreenCell{0xB2, colours[ColourTable::ScreenDesktop]});
    }
    const std::string status = " Home: " + state.config.HomeDir;
    for (int x = 1; x <= TextScreen::kCols; ++x) {
        const char ch = x <= static_cast<int>(status.size()) ? status[static_cast<std::size_t>(x - 1)] : ' ';
        s.put(x, 24, ScreenCell{static_cast<std::uint8_t>(ch), colours[ColourTable::ScreenStatus]});
    }
}

// The file named by a "/C:" option, as the checker reads it; other DOS
// switches are left alone as the checker's start-up leaves unknown ones.
std::optional<std::string> CfgOption(const std::vector<std::string>& args, std::string& error) {
    std::string name;
    for (const auto& a : args) {
        const std::string upper = UpperCase(a);
        if (upper.rfind("/C:", 0) == 0) {
            auto dos = CfgArgumentToDos(a.substr(3));
            if (!dos) {
                error = "no DOS name for " + a.substr(3);
                return std::nullopt;
            }
            name = *dos;
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a + " (mrvcfg --help)";
            return std::nullopt;
        }
    }
    return name;
}

int RunFullScreen(const std::vector<std::string>& args) {
    std::string error;
    const auto cfg_name = CfgOption(args, error);
    if (!cfg_name) {
        std::fprintf(stderr, "mrvcfg: %s\n", error.c_str());
        return 2;
    }
    // A terminal the screens cannot use (TERM unset or unknown, too small)
    // is said in words; the console would not open on it.
    if (const std::string problem = TerminalProblem(ProbeTerminal()); !problem.empty()) {
        std::fprintf(stderr,
                     "mrvcfg: %s; for scripts use mrvcfg --show and mrvcfg --set (mrvcfg --help)\n",
                     problem.c_str());
        return 2;
    }
    auto terminal = OpenTerminalConsole();
    if (!terminal) {
        std::fprintf(stderr,
                     "mrvcfg: the editor needs a terminal (standard input and output); "
                     "for scripts use mrvcfg --show and mrvcfg --set (mrvcfg --help)\n");
        return 2;
    }
    InstallConsole(std::move(terminal));
    InitToolkit(25);
    ErrorReport().ErrHook = OnInternalError;
    PushScreen();  // the terminal's own screen, back at the end

    EditorState state;
    ReadColor(state.config.colours, LocateProgramHome(Dos(), "MRVCFG").HomeDir, Dos());
    UseColourTable(state.config.colours);
    auto sink = std::make_unique<EditorMessages>();
    EditorMessages& messages = *sink;
    InstallMessages(std::move(sink));
    Screen80().set_attr(0);
    Messages().print("Reading default configuration...");
    if (!LoadEditorConfig(state, *cfg_name, true)) {
        const std::vector<std::string> alerts = messages.alerts;
        CloseTerminal();
        for (const auto& a : alerts) std::fprintf(stderr, "mrvcfg: %s\n", Cp437ToUtf8(a).c_str());
        return 2;
    }
    UseColourTable(state.config.colours);
    Toolkit().ZoomOn = state.config.ZoomOn;
    Toolkit().SoundOn = state.config.SoundOn;
    FindScanner(state.config, Dos());

    HideCursor();
    ClearScreenZoomed();
    DrawDesktop(state);
    ShowValueProblems(state, messages.notes);
    MainMenu(state);

    Screen80().window(1, 1, TextScreen::kCols, Screen80().rows());
    Screen80().set_attr(7);
    PopScreen();
    NormalCursor();
    CloseTerminal();
    return 0;
}

// --show and --set: a fault is reported as for the full-screen editor, but
// the script learns of it through exit code 2 (the report handler's code 0
// would tell it the file was saved).
int RunScript(const std::string& command, const std::vector<std::string>& args) {
    std::uint16_t code = 0;
    std::uint32_t address = 0;
    try {
        return command == "--show" ? ShowCommand(args) : SetCommand(args);
    } catch (const RunTimeError& e) {
        code = e.code();
        address = ProgramOffsetOf(e.code_address());
    } catch (const std::bad_alloc&) {
        code = 203;
    }
    (void)AppendToFile(ErrorReport().report_path, FormatReport(code, address, LocalNow()));
    std::fprintf(stderr, "mrvcfg: stopped by run-time error %u (%s); the report is in %s\n", code,
                 std::string(RunTimeErrorText(code)).c_str(), Cp437ToUtf8(ErrorReport().report_path).c_str());
    return 2;
}

}  // namespace

int RunMrvcfg(int argc, char** argv) {
    SelectMessageLanguage();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A drive map with a fault would store every path under another drive.
    {
        std::string error;
        auto drives = DosFileSystem::FromEnvironment(&error);
        if (!drives) {
            std::fprintf(stderr, "mrvcfg: %s: %s\n", DriveMap::kEnvVar, error.c_str());
            return 2;
        }
        InstallDos(std::move(drives));
    }
    DetectMultitasker();
    ProgramHome home = LocateProgramHome(Dos(), "MRVCFG");
    InitErrorReport(home.HomeDir, home.ProgramName);
    ErrorReport().ErrTitle = kProgramTitle;
    ErrorReport().ReportOn = true;
    try {
        const std::string first = args.empty() ? std::string() : args.front();
        if (first == "--help") {
            std::printf("%s\n\n%s", kVersionLine, kUsage);
            return 0;
        }
        if (first == "--version") {
            std::printf("%s\n", kVersionLine);
            return 0;
        }
        // A home the user cannot write still shows the configuration; a
        // save there says that it failed.
        if (const auto problem = PrepareProgramHome(home, Dos(), "mrvcfg", true)) {
            std::fprintf(stderr, "mrvcfg: %s\n", problem->c_str());
            return 2;
        }
        ErrorReport().program_dir = home.HomeDir;
        SetErrFile();
        if (first == "--show" || first == "--set") return RunScript(first, {args.begin() + 1, args.end()});
        return RunFullScreen(args);
    } catch (const RunTimeError& e) {
        OnFatalError(e.code(), ProgramOffsetOf(e.code_address()));
    } catch (const std::bad_alloc&) {
        OnFatalError(203, 0);
    }
}

}  // namespace mrv
