/*
 * Checks the archives that one path or wildcard names, directory by directory. DOFILE makes the
 * path absolute and hands it to SUBSCANFILE, which walks the matching entries and, when
 * WithSubdirs is set, descends into subdirectories. For each archive taken as new, GetDesc reads
 * its description from the directory's list file, NormalCvt checks it, and WRITEDAT or the EFT/XFD
 * updates record it. g_nothing_done is shared by both walkers so DOFILE can log that no file was
 * found.
 */
#include "checker/file_driver.h"

#include "checker/archive_ops.h"
#include "checker/archive_pipeline.h"
#include "checker/check_database.h"
#include "checker/checker_screen.h"
#include "checker/dispositions.h"
#include "checker/node_waiting.h"
#include "checker/run_end.h"
#include "checker/run_state.h"
#include "common/debug_hook.h"
#include "common/dos_path_text.h"
#include "common/files/line_file.h"
#include "common/files/move_or_copy.h"
#include "common/log/log_file.h"
#include "common/string_helpers.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// Description lines are cut to 70 characters; continuation lines lose their marker character
// first.
constexpr std::size_t kDescWidth = 70;
// Reset by DOFILE and cleared at the first file entry found at any depth; directory entries do not
// clear it.
bool g_nothing_done = true;

// Only spaces are trimmed; an all-blank input gives an empty string.
std::string TrimLeft(std::string_view s) {
    const auto start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : std::string(s.substr(start));
}

// The description part of a list line: the text after the first blank,
// without a download counter standing before it.
std::string DescriptionOf(std::string_view line) {
    const ConfigState& config = Checker().config;
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    std::string desc(line.substr(blank + 1));
    // Everything up to the first closing counter character goes, whether an
    // opening one stands before it or not; an opening one alone stays.
    const auto close = desc.find(static_cast<char>(config.cfg.DlCounterEnd));
    if (close != std::string::npos) desc.erase(0, close + 1);
    return TrimLeft(desc);
}

}  // namespace

// BaseDesc is cleared first, so an archive missing from the list, or listed with an empty
// description, leaves every line empty. Only the first matching list line is used.
void GetDesc() {
    RunState& run = Checker().run;
    const ConfigState& config = Checker().config;
    EmitDebugLine("GetDesc : " + run.ArcName + run.ArcExt);
    run.BaseDesc.fill({});
    const std::string semaphore = run.ArcDir + "MRVDO.DIR";
    WaitSemaphore(semaphore);
    // This open only confirms that the list can be opened and is closed again; the reading goes
    // through LineFile.
    auto opened = OpenWithRetry(run.ArcDir + config.cfg.FilesBbsName.str(), OpenMode::ReadOnly);
    if (opened) {
        opened->close();
        if (auto list = LineFile::OpenForRead(run.ArcDir + config.cfg.FilesBbsName.str())) {
            const std::string wanted = UpperCase(run.ArcName + run.ArcExt);
            while (!list->eof()) {
                const std::string line = list->ReadLine().value_or("");
                // The first field runs up to the first blank (the whole line if it has none) and
                // is compared in upper case.
                if (UpperCase(line.substr(0, line.find(' '))) != wanted) continue;
                const std::string desc = DescriptionOf(line);
                EmitDebugLine("GetDesc : " + desc);
                if (desc.empty()) break;
                run.BaseDesc[0] = desc.substr(0, kDescWidth);
                Screen().ShowStatusLine(run.BaseDesc[0]);
                for (std::size_t n = 1; n < run.BaseDesc.size() && !list->eof(); ++n) {
                    const std::string more = TrimLeft(list->ReadLine().value_or(""));
                    // Continuation lines must start, after leading spaces, with LongDescChar; the
                    // first line that does not ends the description.
                    if (more.empty() || static_cast<std::uint8_t>(more[0]) != config.cfg.LongDescChar) break;
                    run.BaseDesc[n] = more.substr(1, kDescWidth);
                }
                break;
            }
        }
    }
    // Reached on every path, including when the list cannot be opened.
    ReleaseSemaphore(semaphore);
}

// Backs up only when both flags are set and a conversion packer is chosen. The list is copied
// rather than moved, and the result is ignored.
void SAVEFBBS() {
    EmitDebugLine("SAVEFBBS");
    const ConfigState& config = Checker().config;
    if (!(config.cfg.BaseFlags & base_flag::BackupFilesBbs) || !(config.cfg.BaseFlags & base_flag::UpdateBase) ||
        config.cfg.CvtPackIndex == 0) {
        return;
    }
    const RunState& run = Checker().run;
    MoveMode = false;
    (void)MoveOrCopy(run.ArcDir + config.cfg.FilesBbsName.str(), run.ArcDir + "FILES.BAK");
}

void SUBSCANFILE(const std::string& path) {
    RunState& run = Checker().run;
    KnownNames().ClearNames();
    DosPathParts parts = SplitDosPath(path);
    // A directory path with a trailing backslash, such as "C:\UP\", becomes "C:\UP\*.*".
    if (parts.name.empty()) parts.name = "*";
    if (parts.ext.empty()) parts.ext = ".*";
    run.ArcDir = UpperCase(parts.dir);
    const std::string level_dir = run.ArcDir;
    // GETDAT loads this directory's known names, except in OneFile mode or with XFD on.
    if (run.RunMode != OneFile && !XfdEnabled(1)) {
        Screen().SetMessie("Reading DAT-File");
        GETDAT();
    }
    SAVEFBBS();
    auto entries = Dos().find_all(level_dir + parts.name + parts.ext, attr::kArchive | attr::kDirectory);
    if (!entries) return;
    for (const auto& e : *entries) {
        EmitDebugLine("SUBSCANFILE : " + level_dir + e.name);
        if (EscHit()) CANCELLESC(false);
        if (e.attr & attr::kDirectory) {
            if (run.WithSubdirs && e.name != "." && e.name != "..") {
                // The subdirectory walk clears and reloads KnownNames and changes ArcDir, so both
                // are put back afterwards.
                const KnownNameList kept = KnownNames();
                SUBSCANFILE(level_dir + e.name + "\\");
                run.ArcDir = level_dir;
                KnownNames() = kept;
            }
            continue;
        }
        g_nothing_done = false;
        const DosPathParts file = SplitDosPath(level_dir + e.name);
        run.ArcDir = file.dir;
        run.ArcName = file.name;
        run.ArcExt = file.ext;
        Screen().ShowArcName(run.ArcDir);
        // In OneFile mode every file counts as new; the other modes ask FILE_CHKDAT.
        const bool is_new = run.RunMode == OneFile || FILE_CHKDAT();
        if (is_new) {
            GetDesc();
            NormalCvt(run.ArcDir + run.ArcName + run.ArcExt);
            if (run.RunMode == WildCard) KnownNames().AddName(run.ArcName + run.ArcExt);
            if (run.RunMode == OneFile && EftEnabled(1)) UPD_EX_EFT();
            if (XfdEnabled(1)) UPD_EX_XFD();
            if (run.RunMode != OneFile && !EftEnabled(1) && !XfdEnabled(1)) WRITEDAT(run.ArcName + run.ArcExt);
            if (EscHit()) ENDELOG(1);
        }
        // OneFile and OneFileA stop after the first file entry, whether or not it was new.
        if (run.RunMode == OneFile || run.RunMode == OneFileA) break;
    }
    KnownNames().ClearNames();
}

void DOFILE(const std::string& archive) {
    EmitDebugLine("DOFILE");
    g_nothing_done = true;
    std::string path = archive;
    if (auto abs = Dos().absolute(archive, Wildcards::Allowed)) {
        path = abs->text();
        // The trailing backslash is put back when the archive text ended with one. When the path
        // cannot be made absolute, it is used as given.
        if (!archive.empty() && archive.back() == '\\') path = AddBackslash(path);
    }
    SUBSCANFILE(path);
    if (g_nothing_done) {
        LogLine("\xFE Nothing to do !");
        Screen().SetMessie("Nothing to do !");
    }
    Screen().show_end_screen();
    ENDELOG(0);
}

}  // namespace mrv
