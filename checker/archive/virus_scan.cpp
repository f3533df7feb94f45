#include "checker/archive/virus_scan.h"

#include <string>

#include "checker/screens/checker_screen.h"
#include "checker/checks/dispositions.h"
#include "checker/run/run_state.h"
#include "common/debug_hook.h"
#include "base/dos_path_text.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"
#include "exec/program_exec.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {
constexpr std::uint16_t kNoRoomToSwap = 257;
bool SwapFailure(std::uint16_t code);
}  // namespace

void SCANFILE(std::string_view dir) {
    Screen().SetAction(7);
    EmitDebugLine("SCANFILE : " + std::string(dir));
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    const std::uint16_t code = ScanExec(config.cfg.ScannerPath.view(), config.cfg.ScannerParams.str() + " " + std::string(dir));
    if (SwapFailure(code) || code == 0) return;
    if (code == config.cfg.VirusLevel1 || code == config.cfg.VirusLevel2) {
        if (config.cfg.ScannerSubdirs) LogFileHead(run.ArcName + run.ArcExt, "");
        run.VirusFlag = true;
        return;
    }
    Screen().SetMessie("Unknown Error reported by VScan");
    if (config.cfg.ScannerSubdirs) LogFileHead(run.ArcName + run.ArcExt, "");
    LogLine("...VScan-Error : " + std::to_string(code));
}

namespace {

// The messages of a scanner that could not be swapped in; true when code
// was such a failure.
bool SwapFailure(std::uint16_t code) {
    if (!Exec().SwapOn || code <= 255) return false;
    if (code == kNoRoomToSwap) {
        Screen().SetMessie("Swapping failure: MEM/DISK too low ! ");
        LogLine("! --- Swap Error: MEM/DISK too low !");
    } else {
        Screen().SetMessie("Internal swapping failure :-((");
        LogLine("! --- Internal swapping failure :-((");
    }
    return true;
}

}  // namespace

void CHK_EXE_COM(std::string_view path) {
    EmitDebugLine("CHK_EXE_COM");
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    Screen().ResetActions();
    Screen().ShowDiskLabel(run.ArcName, run.ArcExt);
    Screen().SetAction(7);
    run.BadFlag = run.VirusFlag = false;
    ++run.ProcessedCount;
    LogFileHead(run.ArcName + run.ArcExt, "");
    if (!config.cfg.VirusScan || config.cfg.ScannerPath.empty()) {
        Screen().SetMessie("Nothing to do !");
        LogLine(".......Nothing to do");
        EFT_GOOD();
        return;
    }
    Screen().SetAction(7);
    const std::uint16_t code = ScanExec(config.cfg.ScannerPath.view(), " " + std::string(path) + " " + config.cfg.ScannerParams.str());
    if (SwapFailure(code)) return;
    if (code == 0) {
        LogLine("No Problems detected");
        EFT_GOOD();
        if (config.cfg.TouchFiles) (void)TouchFile(run.ArcDir + run.ArcName + run.ArcExt);
    } else if (code == 2) {
        Screen().SetMessie("Memory low !");
        LogLine("  ! SCAN: Memory low");
    } else {
        Screen().SetMessie("Found Virus");
        LogLine(".........Found Virus");
        run.VirusFlag = true;
        P_B_ARC();
    }
}

bool HasExecutables(std::string_view dir) {
    const std::string base = AddBackslash(dir);
    for (const char* pattern : {"*.EXE", "*.COM", "*.OVL", "*.SYS"}) {
        if (FileExists(base + pattern)) return true;
    }
    return false;
}

bool NeedsScan(std::string_view dir) {
    if (Checker().config.cfg.ScanAlways) return true;
    // Every subdirectory is looked at: a program deep in the tree needs the
    // scan as much as one at the top.
    const std::string base = AddBackslash(dir);
    if (auto entries = Dos().find_all(base + "*.*", attr::kDirectory)) {
        for (const auto& e : *entries) {
            if ((e.attr & attr::kDirectory) && e.name != "." && e.name != ".." && NeedsScan(base + e.name)) return true;
        }
    }
    return HasExecutables(dir);
}

}  // namespace mrv
