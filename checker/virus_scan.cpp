/*
 * Runs the configured external scanner over a directory and turns its exit code into the run's
 * virus flag or a logged error. NeedsScan decides beforehand whether the scan is worth running:
 * ScanAlways forces it; otherwise it recurses into every subdirectory and then asks
 * HasExecutables, which looks only at the top level of one directory, for program files by
 * extension.
 */
#include "checker/virus_scan.h"

#include <string>

#include "checker/checker_screen.h"
#include "checker/run_state.h"
#include "common/debug_hook.h"
#include "common/dos_path_text.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"
#include "exec/program_exec.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {
constexpr std::uint16_t kNoRoomToSwap = 257;
}

void SCANFILE(std::string_view dir) {
    Screen().SetAction(7);
    EmitDebugLine("SCANFILE : " + std::string(dir));
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    const std::uint16_t code = ScanExec(config.cfg.ScannerPath.view(), config.cfg.ScannerParams.str() + " " + std::string(dir));
    // With swapping on, codes above 255 come from the swap layer rather than the scanner, so they
    // are reported and never read as a scan result.
    if (Exec().SwapOn && code > 255) {
        if (code == kNoRoomToSwap) {
            Screen().SetMessie("Swapping failure: MEM/DISK too low ! ");
            LogLine("! --- Swap Error: MEM/DISK too low !");
        } else {
            Screen().SetMessie("Internal swapping failure :-((");
            LogLine("! --- Internal swapping failure :-((");
        }
        return;
    }
    if (code == 0) return;
    // Either configured level marks the upload infected; any other nonzero code falls through to
    // the error branch.
    if (code == config.cfg.VirusLevel1 || code == config.cfg.VirusLevel2) {
        // With ScannerSubdirs set, the archive's name heads its log entry before the outcome is
        // recorded.
        if (config.cfg.ScannerSubdirs) LogFileHead(run.ArcName + run.ArcExt, "");
        run.VirusFlag = true;
        return;
    }
    // An unknown code is logged with its value but sets no flag, so the upload is not refused for
    // it.
    Screen().SetMessie("Unknown Error reported by VScan");
    if (config.cfg.ScannerSubdirs) LogFileHead(run.ArcName + run.ArcExt, "");
    LogLine("...VScan-Error : " + std::to_string(code));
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
            // "." and ".." are skipped because following them would recurse without end.
            if ((e.attr & attr::kDirectory) && e.name != "." && e.name != ".." && NeedsScan(base + e.name)) return true;
        }
    }
    return HasExecutables(dir);
}

}  // namespace mrv
