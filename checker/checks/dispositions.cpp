#include "checker/checks/dispositions.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "base/dos_path_text.h"
#include "checker/screens/caller_link.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/run_end.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/files/move_or_copy.h"
#include "common/log/append_file.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr std::size_t kXs2NameWidth = 12;

constexpr int kNumberedNames = 10;    // .VI0 .. .VI9 beside the upload, NAME.EX0 .. in a quarantine
constexpr int kHomeQuarantineNames = 1000;
constexpr char kHomeQuarantine[] = "MRV-QUAR";

std::string OldPath(const Upload& upload) {
    return upload.dir + upload.name + upload.ext;
}

// ".VIR" and then ".VI0" to ".VI9": the extension with a digit for its last
// character (or after it, when it is shorter).
std::vector<std::string> Numbered(const std::string& ext) {
    std::vector<std::string> out{ext};
    const std::string stem = ext.size() >= 4 ? ext.substr(0, 3) : (ext.empty() ? std::string(".") : ext);
    for (int i = 0; i < kNumberedNames; ++i) out.push_back(stem + static_cast<char>('0' + i));
    return out;
}

// The failure texts of a move into a quarantine directory.
void LogMoveFailure(const Upload& upload, std::uint16_t status, const std::string& dir, const char* missing_text) {
    LogLine("");
    if (status == 3) {
        LogLine(std::string(missing_text) + dir);
    } else if (status == 5) {
        LogLine("! (Net)Troubles while moving: " + OldPath(upload));
    } else {
        LogLine("! Unknown error(" + std::to_string(status) + ") while moving: " + OldPath(upload) + " to " + dir);
    }
}

void LogRenameFailure(const Upload& upload, DosError error) {
    if (error == DosError::FileNotFound) {
        LogLine("! Lost " + OldPath(upload) + " before renaming (?!?)");
    } else if (error == DosError::AccessDenied) {
        LogLine("! File access denied for: " + OldPath(upload) + " while renaming (Net)");
    } else {
        LogLine("! Unknown error while renaming: " + OldPath(upload));
    }
}

// Moves the upload into a directory under the first free name of names.
// The new path, or nothing; status holds the failure of the first try.
std::optional<std::string> MoveInto(const Upload& upload, const std::string& dir, const std::vector<std::string>& names, std::uint16_t* status) {
    *status = 0;
    for (const std::string& name : names) {
        const std::string target = AddBackslash(dir) + name;
        if (FileExists(target)) continue;
        const std::uint16_t moved = MoveToFreeName(OldPath(upload), target);
        if (moved == 0) return target;
        if (*status == 0) *status = moved;
        if (moved != 5 && moved != 80) break;  // only a name taken meanwhile is worth another name
    }
    if (*status == 0) *status = 5;  // every name taken
    return std::nullopt;
}

// Renames the upload beside itself to the first free marker name.
std::optional<std::string> RenameBeside(const Upload& upload, const std::string& marker, DosError* first_error) {
    *first_error = DosError::None;
    for (const std::string& ext : Numbered(marker)) {
        const std::string target = upload.dir + upload.name + ext;
        const Status renamed = Dos().rename(OldPath(upload), target);
        if (renamed) return target;
        if (*first_error == DosError::None) *first_error = renamed.error();
        if (renamed.error() != DosError::AccessDenied || !FileExists(target)) break;
    }
    return std::nullopt;
}

// Puts a refused upload out of the callers' reach: into the quarantine
// directory when one is set, else renamed to the marker; where that name
// is taken, the next free one (.VI0 ..); where neither can be done, into
// the home directory's own quarantine; as the last way, with every access
// to it withdrawn. What was done is logged; an upload that stays within
// reach is counted for the run's end.
void PutAway(const Upload& upload, const std::string& dir, const char* missing_text, const std::string& marker) {
    RunState& run = Checker().run;
    const std::string old_path = OldPath(upload);
    std::optional<std::string> done;
    if (!dir.empty()) {
        std::vector<std::string> names;
        for (const std::string& ext : Numbered(upload.ext)) names.push_back(upload.name + ext);
        std::uint16_t status = 0;
        done = MoveInto(upload, dir, names, &status);
        if (!done) LogMoveFailure(upload, status, dir, missing_text);
        if (!done && status == 2) return;  // already gone
    }
    if (!done) {
        DosError error = DosError::None;
        done = RenameBeside(upload, marker, &error);
        if (!done && dir.empty()) LogRenameFailure(upload, error);
        if (!done && error == DosError::FileNotFound) return;  // already gone
    }
    if (!done) {
        const std::string home = Checker().config.HomeDir + kHomeQuarantine;
        if (!DirExists(home)) (void)Dos().make_dir(home);
        std::vector<std::string> names{upload.name + upload.ext};
        for (int i = 0; i < kHomeQuarantineNames; ++i) {
            char ext[5];
            std::snprintf(ext, sizeof ext, ".%03d", i);
            names.push_back(upload.name + ext);
        }
        std::uint16_t status = 0;
        done = MoveInto(upload, home, names, &status);
    }
    if (done) {
        const bool as_planned = dir.empty() ? *done == upload.dir + upload.name + marker
                                            : *done == AddBackslash(dir) + upload.name + upload.ext;
        if (!as_planned) LogLine("    ! " + old_path + " put away as " + *done);
        return;
    }
    if (Dos().withdraw_access(old_path)) {
        LogLine("    ! " + old_path + " could not be renamed or moved: every access to it withdrawn");
        return;
    }
    LogLine("    ! " + old_path + " could not be put away: it stays where it is");
    ++run.NotPutAwayCount;
}

std::string Padded(std::string name) {
    name.resize(kXs2NameWidth, ' ');
    return name;
}

}  // namespace

void P_B_ARC(const Upload& upload) {
    EmitDebugLine("P_B_ARC");
    const ConfigState& config = Checker().config;
    if (upload.verdict.infected()) {
        Screen().SetMessie("Archiv is VIRUS infected !!");
        if (CallerOnLine() && config.cfg.LogoutOnVirus) {
            Screen().ShowStatusLine("Please check your disk, loggin user out !");
            (void)HangUp();  // the link counts as closed from now on
        }
        EmitDebugLine(config.cfg.VirDir.empty() ? "VIR_REN" : "VIR_MOV");
        PutAway(upload, config.cfg.VirDir.str(), "! VirDir not found : ", ".VIR");
        if (config.cfg.BootOnVirus) ENDELOG(1);
        return;
    }
    Screen().SetMessie("Archiv is BROKEN !!");
    EmitDebugLine(config.cfg.BadDir.empty() ? "BAD_REN" : "BAD_MOV");
    PutAway(upload, config.cfg.BadDir.str(), "! BadDir not found : ", ".BAD");
}

void EFT_GOOD() {
    if (!(Checker().config.cfg.EftDoor & 1) || Checker().run.RunMode != OneFile) return;
    EmitDebugLine("EFT_GOOD");
    Screen().SetMessie("Creating Eft GOOD-files");
    auto good = Dos().create("GOOD");
    if (!good) RaiseRunTimeError(code_of(good.error()), "EFT_GOOD");
}

void UPD_EX_EFT(const Upload& upload) {
    EmitDebugLine("UPD_EX_EFT");
    Screen().SetMessie("Updating EXITINFO.EFT");
    std::array<std::string, 3> lines;
    if (auto in = LineFile::OpenForRead("EXITINFO.EFT")) {
        for (auto& line : lines) {
            if (in->eof()) break;
            line = in->ReadLine().value_or("");
        }
    } else {
        Screen().SetMessie("!! Switch on EXITINFO.EFT next time !!\a\a\a");
        LogLine("    ? AARGH!! Where is EXITINFO.EFT ?? Switch it ON !!");
    }
    lines[0] = upload.dir + upload.name + upload.ext;
    if (!upload.pic_desc.empty()) lines[2] = upload.pic_desc + " " + lines[2];
    auto out = LineFile::CreateForWrite("EXITINFO.EFT");
    if (!out) RaiseRunTimeError(code_of(out.error()), "UPD_EX_EFT");
    for (const auto& line : lines) {
        if (!out->WriteLine(line)) RaiseRunTimeError(101, "UPD_EX_EFT");
    }
}

void UPD_EX_XFD(const Upload& upload) {
    EmitDebugLine("UPD_EX_XFD " + upload.old_ext + " " + upload.ext);
    if (upload.old_ext == upload.ext) return;
    Screen().SetMessie("Updating EXITINFO.XFD");
    std::array<std::uint8_t, 4> size{};
    ByteWriter w(size);
    w.i32(upload.size);
    auto xs1 = Dos().create(upload.dir + upload.name + ".XS1");
    if (!xs1) RaiseRunTimeError(code_of(xs1.error()), "UPD_EX_XFD");
    auto put = xs1->write(size);
    if (!put || *put != size.size()) RaiseRunTimeError(101, "UPD_EX_XFD");
    xs1->close();
    const std::string record = Padded(upload.name + upload.old_ext) + Padded(upload.name + upload.ext);
    if (const std::uint16_t e = AppendToFile(upload.dir + "FILEDOOR.XS2", record); e != 0) RaiseRunTimeError(e, "UPD_EX_XFD");
}

}  // namespace mrv
