/*
 * Takes the names on the node's unwanted work list out of an archive, by one of two routes.
 * KILLINDIR deletes matching entries in the unpacked work tree and sets c.UnwDone to say whether
 * that is enough. RemoveUnwantedInArchive runs the packer's own delete command on the archive
 * itself. It passes the list as a list file, through COMMAND.COM for '<', or runs UNWANTED1BY1
 * once per name. Every route reads UnwantedWorkList line by line, and Esc ends the read through
 * CANCELLESC.
 */
#include "checker/archive/unwanted_files.h"

#include <vector>

#include "base/string_helpers.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/not_checked.h"
#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/files/wild_delete.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// A start error of this code raises a run-time error instead of being reported as a packer
// failure.
constexpr std::uint16_t kNotEnoughMemory = 8;
// Finds match hidden, system, read-only and directory entries too; only volume labels are left
// out.
constexpr std::uint8_t kAllButVolume = attr::kAnyFile & ~attr::kVolume;

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// A line of the list names an entry, or a pattern of entries, of one
// directory: no drive, no directory steps.
bool IsPlainName(std::string_view name) {
    // Backslash, slash, colon and the dot entries are refused, so a list line can never name
    // anything outside dir.
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos && !IsDotEntry(name);
}

// Whether a program that parses its own command tail could take the word
// for an option or a list file.
bool ReadsAsOption(std::string_view name) {
    // A leading '-', '/' or '@' marks an option or a response file for most DOS packers.
    return !name.empty() && (name.front() == '-' || name.front() == '/' || name.front() == '@');
}

void RemoveDir(const std::string& dir) {
    // Attributes are cleared over the whole tree first, so read-only or hidden entries do not stop
    // the delete; a directory that still cannot be removed raises a run-time error with the DOS
    // code.
    ClearAttrTree(dir);
    WILDDEL(dir + "\\*.*");
    const Status removed = Dos().remove_dir(dir);
    if (!removed) RaiseRunTimeError(code_of(removed.error()), "KILLINDIR " + dir);
}

// Deletes what matches name in dir (with trailing backslash), whatever its
// attributes, and the same in every directory below.
void DeleteInTree(const std::string& dir, const std::string& name) {
    // First pass: matches in this directory; a matching directory goes with all it holds.
    if (auto hits = Dos().find_all(dir + name, kAllButVolume)) {
        for (const DosDirEntry& e : *hits) {
            if (IsDotEntry(e.name)) continue;
            if (e.attr & attr::kDirectory) {
                RemoveDir(dir + e.name);
                continue;
            }
            (void)Dos().set_attributes(dir + e.name, attr::kArchive);  // read-only, hidden: it goes all the same
            if (!Dos().remove_file(dir + e.name)) EmitDebugLine("KILLINDIR Error erasing : " + e.name);
        }
    }
    // Second pass: every remaining subdirectory is searched for the same name; directories removed
    // above are already gone.
    auto entries = Dos().find_all(dir + "*.*", kAllButVolume);
    if (!entries) return;
    for (const DosDirEntry& e : *entries) {
        if ((e.attr & attr::kDirectory) && !IsDotEntry(e.name)) DeleteInTree(dir + e.name + "\\", name);
    }
}

// The archive is packed anew after the check: converted to another format,
// or repacked by its row.
bool PackedAnew(const Upload& upload, const CheckState& c) {
    const ConfigState& config = Checker().config;
    // With an old extension ".ZIP" and conversion extension "zip", the two match, so the archive
    // counts as packed anew only with Repack 2, or Repack 1 and av_secured; with ".ARJ" it is
    // converted and always packed anew.
    return UpperCase(upload.old_ext) != "." + UpperCase(config.CvtPack.Extension.view()) || c.Pk.Repack == 2 ||
           (c.Pk.Repack == 1 && upload.av_secured);
}

void CouldNotFindList() { Screen().SetMessie("Couldn't find " + Checker().config.cfg.UnwantedList.str()); }

}  // namespace

void KILLINDIR(const Upload& upload, std::string_view dir_in, CheckState& c) {
    if (upload.verdict.refused()) return;
    EmitDebugLine("KILLINDIR");
    Screen().SetAction(action::kUnwanted);
    const std::string work_list = UnwantedWorkList();
    auto list = LineFile::OpenForRead(work_list);
    if (!list) {
        CouldNotFindList();
        EmitDebugLine("KILLINDIR : Error resetting UList");
        return;
    }
    const std::string dir(dir_in);
    bool found = false;
    c.UnwDone = true;
    while (!list->eof()) {
        if (EscHit()) {
            list->close();
            CANCELLESC(true);
        }
        auto line = list->ReadLine();
        if (!line) RaiseRunTimeError(code_of(line.error()), "KILLINDIR " + work_list);
        // Empty lines are skipped silently; path-like lines are skipped with a debug line.
        if (!IsPlainName(*line)) {
            if (!line->empty()) EmitDebugLine("KILLINDIR : not a name : " + *line);
            continue;
        }
        const bool hit = FindInTree(dir, *line);
        if (hit) DeleteInTree(dir, *line);
        found = found || hit;
    }
    list->close();
    Screen().SetMessie(found ? "Found unwanted files" : "No unwanted files");
    EmitDebugLine(found ? "UID : IsInDir" : "UID : not IsInDir");
    // Deleted here, the names are gone for good only when the archive is
    // packed anew from here; otherwise its packer deletes them once more.
    c.UnwDone = PackedAnew(upload, c) || !found;
    EmitDebugLine(c.UnwDone ? "UID : DoneUnwant" : "UID : not DoneUnwant");
}

PackerExit UNWANTED1BY1(std::string_view path, const CheckState& c) {
    EmitDebugLine("UNWANTED1BY1");
    Screen().SetAction(action::kUnwanted);
    // Stays default-constructed when the list cannot be opened or holds no usable line.
    PackerExit last;
    auto list = LineFile::OpenForRead(UnwantedWorkList());
    if (!list) {
        CouldNotFindList();
        return last;
    }
    while (!list->eof()) {
        if (EscHit()) {
            list->close();
            CANCELLESC(false);
        }
        auto line = list->ReadLine();
        if (!line || line->empty()) {
            Screen().SetMessie("Error while reading unwanted list");
            EmitDebugLine("UNWANTED1BY1 UList-Read-Error: " + std::to_string(line ? 0 : code_of(line.error())));
            // An empty line is only skipped, but a read error ends the loop.
            if (!line) break;  // the rest cannot be read either
            continue;
        }
        EmitDebugLine("UNWANTED1BY1 Name: " + *line);
        if (ReadsAsOption(*line)) {
            LogLine("    ! " + *line + " not deleted inside the archive: the packer would read it as an option");
            continue;
        }
        // The command line is DeleteParams, the archive path, then the single name.
        last = ExecPacker(c.Pk.PackProgram.view(), c.Pk.DeleteParams.str() + " " + std::string(path) + " " + *line);
        // Once the upload is marked not checked, the remaining names are not run.
        if (IsNotChecked()) break;
    }
    list->close();
    return last;
}

void RemoveUnwantedInArchive(std::string_view path_in, CheckState& c) {
    const PackerEntry& pk = c.Pk;
    const std::string path(path_in);
    EmitDebugLine("CHKFILE : UNWANTED");
    Screen().SetAction(action::kUnwanted);
    const std::string work_list = UnwantedWorkList();
    PackerExit exit;
    if (pk.ListChar == 0) {
        exit = UNWANTED1BY1(path, c);
    } else if (pk.ListChar == '<') {
        exit = ExecPacker("COMMAND.COM",
                          "/C " + pk.PackProgram.str() + " " + pk.DeleteParams.str() + " " + path + " <" + work_list);
    } else {
        // Any other ListChar is put straight before the list path; with '@', for example, the
        // argument becomes "@" followed by the work list's path.
        exit = ExecPacker(pk.PackProgram.view(),
                          pk.DeleteParams.str() + " " + path + " " + static_cast<char>(pk.ListChar) + work_list);
    }
    c.ExitCode = exit.exit_code;
    c.DosErr = exit.start_error;
    if (exit.start_error == kNotEnoughMemory) RaiseRunTimeError(kNotEnoughMemory, "CHKFILE UNWANTED");
    // Nothing is reported when the upload is already not checked, for exit code 0, or for
    // LevelNotFound.
    if (!IsNotChecked() && exit.exit_code != 0 && exit.exit_code != pk.LevelNotFound) {
        ReportPackerError(exit.exit_code, pk);
    }
}

}  // namespace mrv
