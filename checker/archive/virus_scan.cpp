/*
 * Runs the configured virus scanner and turns its exit code into a verdict on the upload. SCANFILE
 * scans one directory; ScanUnpacked walks an unpacked tree and calls it per directory, or once for
 * the built-in SCAN; NeedsScan and HasExecutables decide whether an unpacked archive needs the
 * scan at all. ScanProgramFile scans a single program file, and CHK_EXE_COM uses it to accept the
 * file (EFT_GOOD) or dispose of it (P_B_ARC). Every scanner run goes through SwapFailure before
 * its exit code is judged. Results flow through upload.verdict and the not-checked mark, which
 * ScanUnpacked reads to stop early.
 */
#include "checker/archive/virus_scan.h"

#include <array>
#include <string>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/checks/dispositions.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/not_checked.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"
#include "config/program_home.h"
#include "exec/program_exec.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// Exit code that SwapFailure reads as memory or disk too low; it is looked at only when swapping
// is on and the scanner did not exit normally.
constexpr std::uint16_t kNoRoomToSwap = 257;
// Exit code that ScanProgramFile alone treats as memory low, leaving the file neither accepted nor
// disposed of.
constexpr std::uint16_t kProgramMemoryLow = 2;
// Lets find_all list hidden and system files and directories as well.
constexpr std::uint8_t kEverything = attr::kHidden | attr::kSystem | attr::kDirectory;
constexpr const char* kNoScanner = "scanner not found";

// Declared here because SCANFILE calls it before its definition further down.
bool SwapFailure(const ExecResult& result);

// A scanner end that is neither "clean" nor a virus level: no verdict, the
// upload is not checked.
void ScannerFailed(const ExecResult& result) {
    // The upload is marked here only when MarkIfToolFailed returns false, with the exit code in
    // the reason, e.g. "scanner error 3".
    if (!MarkIfToolFailed("scanner", result)) MarkNotChecked("scanner error " + std::to_string(result.dos_exit_code()));
}

}  // namespace

void SCANFILE(Upload& upload, std::string_view dir) {
    Screen().SetAction(action::kVirusSearch);
    EmitDebugLine("SCANFILE : " + std::string(dir));
    ConfigState& config = Checker().config;
    // With no scanner configured nothing is run: the upload is marked not checked at once.
    if (config.cfg.ScannerPath.empty()) {
        MarkNotChecked(kNoScanner);
        return;
    }
    // The parameters come first and the directory last, behind one blank; ScanProgramFile uses the
    // opposite order.
    const ExecResult result = ScanExec(config.cfg.ScannerPath.view(), config.cfg.ScannerParams.str() + " " + std::string(dir));
    // A swap failure has already marked the upload not checked.
    if (SwapFailure(result)) return;
    const std::uint16_t code = result.dos_exit_code();
    if (code == 0) return;
    // A level configured as 0 can never match here, because 0 has already returned as clean.
    if (code == config.cfg.VirusLevel1 || code == config.cfg.VirusLevel2) {
        upload.verdict.judge_infected();  // the upload's verdict line says it
        return;
    }
    ScannerFailed(result);
}

namespace {

// The built-in SCAN (the tool personality beside the checker) scans a
// directory with everything below it, so one call covers the whole tree
// (and loads the signatures once); another scanner is given each directory.
bool ScannerTakesTrees() {
    // Both sides are uppercased, so case does not matter, but the path must be spelled exactly as
    // the tools directory plus SCAN or SCAN.EXE.
    const std::string scanner = UpperCase(Checker().config.cfg.ScannerPath.str());
    // When the tools directory has no DOS path, the scanner never counts as the built-in one.
    auto tools = Dos().dos_path_of_host(ToolsHostDir());
    return tools && (scanner == UpperCase(AddBackslash(*tools) + "SCAN") || scanner == UpperCase(AddBackslash(*tools) + "SCAN.EXE"));
}

// Depth-first search that returns true at the first non-directory entry anywhere below dir; a
// directory that cannot be listed counts as empty.
bool HoldsFiles(std::string_view dir) {
    const std::string base = AddBackslash(dir);
    auto entries = Dos().find_all(base + "*.*", kEverything);
    if (!entries) return false;
    for (const auto& e : *entries) {
        if (!(e.attr & attr::kDirectory)) return true;
        // "." and ".." are skipped, or the walk would enter the directory itself or its parent.
        if (e.name != "." && e.name != ".." && HoldsFiles(base + e.name)) return true;
    }
    return false;
}

}  // namespace

void ScanUnpacked(Upload& upload, std::string_view dir) {
    if (ScannerTakesTrees()) {
        // A tree without files is never scanned. AddBackslash followed by DropBackslash leaves
        // exactly one form, without the trailing backslash that SCANFILE expects.
        if (HoldsFiles(dir)) SCANFILE(upload, DropBackslash(AddBackslash(dir)));
        return;
    }
    const std::string base = AddBackslash(dir);
    auto entries = Dos().find_all(base + "*.*", kEverything);
    if (!entries) return;
    bool has_files = false;
    // The directory gets its own scan only when it directly holds at least one file; a directory
    // that holds only subdirectories is just descended.
    for (const auto& e : *entries) has_files = has_files || !(e.attr & attr::kDirectory);
    if (has_files) SCANFILE(upload, DropBackslash(base));
    for (const auto& e : *entries) {
        // Checked before each subdirectory, so a virus or a failed scan in this directory or in an
        // earlier branch stops the rest of the walk.
        if (upload.verdict.infected() || IsNotChecked()) return;
        if ((e.attr & attr::kDirectory) && e.name != "." && e.name != "..") ScanUnpacked(upload, base + e.name);
    }
}

namespace {

// The messages of a scanner that could not be swapped in; true when code
// was such a failure, which leaves the upload not checked.
bool SwapFailure(const ExecResult& result) {
    // With swapping off, or a scanner that exited normally, the exit code is left for the caller
    // to judge.
    if (!Exec().SwapOn || result.end == ExecResult::End::Exited) return false;
    if (result.dos_exit_code() == kNoRoomToSwap) {
        Screen().SetMessie("Swapping failure: MEM/DISK too low ! ");
        LogLine("! --- Swap Error: MEM/DISK too low !");
    } else {
        Screen().SetMessie("Internal swapping failure :-((");
        LogLine("! --- Internal swapping failure :-((");
    }
    ScannerFailed(result);
    return true;
}

}  // namespace

// Unlike SCANFILE, a virus is only reported back here; judging the upload infected is left to the
// caller.
ProgramScan ScanProgramFile(std::string_view path) {
    const ConfigState& config = Checker().config;
    if (!config.cfg.VirusScan) return ProgramScan::Off;
    if (config.cfg.ScannerPath.empty()) {
        MarkNotChecked(kNoScanner);
        return ProgramScan::NotChecked;
    }
    Screen().SetAction(action::kVirusSearch);
    // The file path comes before the parameters, with a leading blank.
    const ExecResult result = ScanExec(config.cfg.ScannerPath.view(), " " + std::string(path) + " " + config.cfg.ScannerParams.str());
    if (SwapFailure(result)) return ProgramScan::NotChecked;
    const std::uint16_t code = result.dos_exit_code();
    if (code == 0) return ProgramScan::Clean;
    if (code == kProgramMemoryLow) {
        // Neither accepted nor disposed of.
        Screen().SetMessie("Memory low !");
        MarkNotChecked("scanner memory low");
    } else if (code == config.cfg.VirusLevel1 || code == config.cfg.VirusLevel2) {
        return ProgramScan::Virus;
    } else {
        ScannerFailed(result);
    }
    return ProgramScan::NotChecked;
}

// Opens the upload's log line and completes it in every case except NotChecked, where
// ScanProgramFile has already marked the upload.
void CHK_EXE_COM(Upload& upload, std::string_view path) {
    EmitDebugLine("CHK_EXE_COM");
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    Screen().ResetActions();
    Screen().ShowDiskLabel(upload.name, upload.ext, ShownArchiveOf(upload, run));
    Screen().SetAction(action::kVirusSearch);
    upload.verdict.clear_refusal();
    // Counted before the scan, so a program that ends up not checked still counts as processed.
    ++run.ProcessedCount;
    LogFileHead(upload.name + upload.ext, "");
    switch (ScanProgramFile(path)) {
        case ProgramScan::Off:
            Screen().SetMessie("Nothing to do !");
            LogLine(".......Nothing to do");
            EFT_GOOD();
            break;
        case ProgramScan::Clean:
            LogLine("No Problems detected");
            EFT_GOOD();
            // Only a clean scan touches the file, never a run with scanning off, and the result of
            // the touch is ignored.
            if (config.cfg.TouchFiles) (void)TouchFile(upload.dir + upload.name + upload.ext);
            break;
        case ProgramScan::Virus:
            Screen().SetMessie("Found Virus");
            LogLine(".........Found Virus");
            upload.verdict.judge_infected();
            // The verdict is set before P_B_ARC disposes of the upload.
            P_B_ARC(upload);
            break;
        case ProgramScan::NotChecked:
            break;
    }
}

// Looks only at this directory, never below it, and returns at the first hit. A file that cannot
// be opened, or is shorter than two bytes, is judged by its name alone.
bool HasExecutables(std::string_view dir) {
    // By name (what DOS would run) and by content: a program under another
    // name ("SETUP.EX_", "README") needs the scan as much.
    const std::string base = AddBackslash(dir);
    auto entries = Dos().find_all(base + "*.*", attr::kHidden | attr::kSystem);
    if (!entries) return false;
    for (const auto& e : *entries) {
        if (e.attr & attr::kDirectory) continue;
        const std::string ext = SplitDosPath(e.name).ext;
        // SplitDosPath gives the extension with its dot, and it is compared in upper case only.
        if (ext == ".EXE" || ext == ".COM" || ext == ".OVL" || ext == ".SYS") return true;
        if (auto file = Dos().open(base + e.name, OpenMode::ReadOnly)) {
            std::array<std::uint8_t, 2> head{};
            if (file->read(head).value_or(0) == head.size() &&
                ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) {
                return true;
            }
        }
    }
    return false;
}

// Subdirectories are searched first, depth-first, and the directory's own files last; a directory
// that cannot be listed is judged by its own files only.
bool NeedsScan(std::string_view dir) {
    if (Checker().config.cfg.ScanAlways) return true;
    // Every subdirectory is looked at, hidden ones too: a program deep in
    // the tree needs the scan as much as one at the top.
    const std::string base = AddBackslash(dir);
    if (auto entries = Dos().find_all(base + "*.*", kEverything)) {
        for (const auto& e : *entries) {
            if ((e.attr & attr::kDirectory) && e.name != "." && e.name != ".." && NeedsScan(base + e.name)) return true;
        }
    }
    return HasExecutables(dir);
}

}  // namespace mrv
