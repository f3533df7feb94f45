#include "checker/drivers/init_config.h"

#include <cstdio>
#include <string>

#include "base/dos_path_text.h"
#include "checker/drivers/command_line.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/node_lock.h"
#include "checker/services/run_end.h"
#include "checker/state/exit_codes.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/log/append_file.h"
#include "common/log/error_report.h"
#include "common/log/log_file.h"
#include "common/log_text.h"
#include "config/board_files.h"
#include "config/config_messages.h"
#include "config/program_home.h"
#include "config/read_config.h"
#include "config/value_check.h"
#include "exec/program_exec.h"
#include "platform/dos_environment.h"
#include "platform/dos_filesystem.h"
#include "platform/host_clock.h"
#include "platform/multitasker.h"
#include "tui/toolkit.h"

namespace mrv {

namespace {

std::string ModeText() {
    static const std::pair<std::uint8_t, const char*> kBaseTexts[] = {
        {1, "RA1-Mode"}, {2, "RA2-Mode"}, {4, "RAFM-Mode"}, {8, "SBBS-Mode"}, {16, "EZY-Mode"}, {32, "WME-Mode"}};
    for (const auto& [bit, text] : kBaseTexts) {
        if (IsBase(bit)) return text;
    }
    switch (Checker().run.RunMode) {
        case OneFileA: return "OneFile(A)-Mode";
        case OneFileB: return "OneFile(B)-Mode";
        case OneFile: return "OneFile-Mode";
        case WildCard: return "WildCard-Mode";
        default: return "";
    }
}

// Why a file cannot be made in the directory (with trailing backslash), or
// empty when it can: a per-node probe file is created and removed.
std::string NotWritable(const std::string& dos_dir) {
    const std::string probe = dos_dir + "MRVPROBE." + Checker().run.NodeSuffix;
    auto file = Dos().create(probe);
    if (!file) return std::string(describe(file.error()));
    file->close();
    (void)Dos().remove_file(probe);
    return {};
}

// A place the run needs that it cannot use is the sysop's to put right: the
// message goes to standard error and into the log, and the run ends as for
// a configuration that cannot be read, before any upload is touched.
RunEnd ConfigurationFault(const std::string& text) {
    std::fprintf(stderr, "MORVANTE: %s\n", text.c_str());
    Screen().write_line(text);
    LogLine(text);
    return RunEnd::finished(exit_code::kConfig);
}

}  // namespace

MaybeRunEnd InitConfig() {
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    DosFileSystem& fs = Dos();
    run.StartDrive = std::string{fs.current_drive(), ':'};
    run.StartDir = fs.current_dir().value_or("\\");

    const ProgramHome home = LocateProgramHome(fs, "MORVANTE");
    config.HomeDir = home.HomeDir;
    config.ProgramName = home.ProgramName;
    config.CfgFileName = config.HomeDir + "MORVANTE.CFG";
    if (!ReadPackers(config.packers, config.HomeDir, fs)) config.packers = BuildDefaultPackers();
    FindScanner(config, fs);

    run.NodeNr = 0;
    ParseOptions(run, config);
    Screen().write_line(run.config_named ? "Reading configuration " + config.CfgFileName + "..."
                                         : std::string("Reading default configuration..."));
    config.UnwantedCrcs = ReadCrcFile(config.HomeDir, config.ProgramName);

    run.NodeSuffix = NodeSuffixFor(run.NodeNr);
    run.TmpDirName = "\\MRV-TMP." + run.NodeSuffix;
    // Nothing of the node's work is touched before no other run works
    // under its number.
    switch (HoldNodeLock(config.HomeDir, run.NodeSuffix, run.NodeNr)) {
        case NodeLockOutcome::Held: break;
        case NodeLockOutcome::Cancelled:
            Screen().write_line("Cancelled while waiting for the node: not checked.");
            return RunEnd::without_summary(exit_code::kNotChecked);
        case NodeLockOutcome::Failed: return RunEnd::without_summary(exit_code::kNotChecked);
    }
    Exec().swap_name = "MRVSWAP$." + run.NodeSuffix;
    Exec().redirect_dir = config.HomeDir;
    Exec().swap_dir_candidate = config.HomeDir;
    (void)fs.remove_file(DizWorkFile());

    // READCONFIG keeps the built-in record when the file it is given is the
    // default one and missing; a file named with /C: must be there.
    const std::string cfg_name = config.CfgFileName;
    if (run.config_named) config.CfgFileName.clear();
    const bool read = READCONFIG(config, cfg_name, true);
    if (config.CfgFileName.empty()) config.CfgFileName = ResolveConfigName(cfg_name, config.HomeDir).path;
    if (run.cvt_override) config.cfg.CvtPackIndex = *run.cvt_override;
    if (run.port_override) config.cfg.ComPort = *run.port_override;
    if (!read) return RunEnd::finished(exit_code::kConfig);
    // A scanner stored by its program name (our own) is run from where the
    // programs are installed now.
    if (const std::string scanner = InstalledProgramPath(fs, config.cfg.ScannerPath.view());
        scanner.size() <= config.cfg.ScannerPath.kCapacity) {
        config.cfg.ScannerPath = scanner;
    }
    Toolkit().ZoomOn = config.ZoomOn;
    Toolkit().SoundOn = config.SoundOn;
    Exec().SwapOn = config.SwapOn;
    if (run.TouchOverride == 2) config.cfg.TouchFiles = 1;
    if (run.TouchOverride == 1) config.cfg.TouchFiles = 0;
    config.DummyDescs = ReadDummyDesc(config.cfg.DummyList.view(), config.ProgramName);
    return std::nullopt;
}

MaybeRunEnd OPENLOG() {
    EmitDebugLine("OPENLOG");
    const ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    LogState& log = Log();
    log.LogOpen = true;
    if (!config.cfg.LogFile.empty()) {
        log.path = config.cfg.LogFile.str();
    } else if (run.NodeNr != 0) {
        log.path = NodeLogName();
    } else {
        log.path = config.HomeDir + config.ProgramName + ".LOG";
    }
    const DosDateTime now = LocalNow();
    std::string head = std::string(78, '_') + "\r\n\r\n";
    head += "\xFE " + DateText(now) + " " + TimeText(now) + " Initiated in " + ModeText() + "\r\n";
    if (Multitasker().MultitaskerPresent) {
        head += "\xFE MultiTasker loaded:  " + std::string(MultitaskerName(Multitasker())) + "\r\n";
    }
    const std::string scanner = config.cfg.ScannerPath.str();
    const bool scanner_missing = scanner.empty() || !Dos().get_attributes(scanner).ok();
    if (scanner_missing) head += "! SCAN.EXE not found, check your configuration.\r\n";
    // Values no editor would write are named here; the run goes on with them.
    const auto cfg_parts = SplitDosPath(config.CfgFileName);
    const auto value_problems = ConfigValueReport(cfg_parts.name + cfg_parts.ext, config.cfg, config.packers);
    for (const auto& line : value_problems) head += "! " + line + "\r\n";
    if (AppendToFile(log.path, head) != 0) {
        // No log means no record of what the run did: nothing is checked,
        // and the caller must not read the end as a good upload.
        std::fprintf(stderr, "MORVANTE: Error while doing log, please check CFG! (%s)\n", log.path.c_str());
        Messages().alert("Error while doing log, please check CFG!");
        return RunEnd::without_summary(exit_code::kConfig);
    }
    if (scanner_missing) Screen().write_line("! SCAN.EXE not found.");
    for (const auto& line : value_problems) Screen().write_line("! " + line);
    return std::nullopt;
}

MaybeRunEnd CheckTmpDrive() {
    ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    if (!run.UploaderName.empty()) LogLine("\x10 Uploader: " + run.UploaderName);
    if (const std::string why = NotWritable(config.HomeDir); !why.empty()) {
        return ConfigurationFault("! Home directory " + config.HomeDir + " not writable: " + why);
    }
    if (run.RunMode == OneFileB) return std::nullopt;
    const std::string drive = config.cfg.TmpDrive.str().substr(0, 1);
    if (drive.empty() || !Dos().disk_space(drive[0])) {
        return ConfigurationFault("! Tmp-Drive " + drive + " not installed!");
    }
    if (const std::string why = NotWritable(drive + ":\\"); !why.empty()) {
        return ConfigurationFault("! Tmp-Drive " + drive + " not writable: " + why);
    }
    config.SearchPath = ToolSearchPath(Dos());
    config.CvtPack = INSTALLPACK(config.packers, config.cfg.CvtPackIndex, config.SearchPath, Dos());
    return std::nullopt;
}

}  // namespace mrv
