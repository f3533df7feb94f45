#include "checker/archive/nested_archives.h"

#include <vector>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_inspection.h"
#include "checker/archive/archive_ops.h"
#include "checker/archive/unpack_limits.h"
#include "checker/archive/upload_log_lines.h"
#include "checker/archive/virus_scan.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/not_checked.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "config/packer_table.h"
#include "exec/program_exec.h"
#include "platform/dos_attributes.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

// The longest OIA directory path DOS can still work below.
constexpr std::size_t kOiaPathMax = 68;
// Names tried for an OIA directory when NAME.$ is taken (a second inner
// archive of the same base name, or a member of that name).
constexpr int kOiaNameTries = 10;
// Exit codes from here up are a tool's trouble (no tool for the format, the
// tool missing, a signal), never a verdict.
constexpr std::uint16_t kFirstToolTrouble = 126;
constexpr std::uint8_t kAllFiles = attr::kHidden | attr::kSystem;
constexpr std::uint8_t kAllEntries = attr::kHidden | attr::kSystem | attr::kDirectory;

RunState& Run() { return Checker().run; }
ConfigState& Config() { return Checker().config; }
std::string TmpDrive() { return Config().cfg.TmpDrive.str().substr(0, 1) + ":"; }

std::vector<std::string>& OiaList() {
    static std::vector<std::string> list;
    return list;
}

void Must(const Status& s, const std::string& where) {
    if (!s) RaiseRunTimeError(code_of(s.error()), where);
}

bool SignatureMatches(const PackerEntry& row, const std::array<std::uint8_t, 8>& bytes, bool* has_signature) {
    const auto id = MatchSignature(row);
    *has_signature = false;
    bool match = true;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (id[i] == 0) continue;
        *has_signature = true;
        if (id[i] != bytes[i]) match = false;
    }
    return match;
}

// Whether anything below dir (full DOS path with a trailing backslash) is
// an archive the walk would open.
bool HoldsInnerArchive(const std::string& dir) {
    auto entries = Dos().find_all(dir + "*.*", kAllEntries);
    if (!entries) return false;
    for (const auto& e : *entries) {
        if (e.name == "." || e.name == "..") continue;
        if (e.attr & attr::kDirectory) {
            if (HoldsInnerArchive(dir + e.name + "\\")) return true;
        } else if (InnerArchiveRow(dir + e.name) != 0) {
            return true;
        }
    }
    return false;
}

// The sysop's depth, or the nesting limit where it is none or deeper:
// true when dir may not be walked. Past the nesting limit the upload is not
// checked, when an archive waits there.
bool TooDeep(const CheckState& c, const std::string& dir) {
    const int check_depth = Config().cfg.CheckDepth;
    const int limit = CurrentUnpackLimits().depth;
    if (check_depth != 0 && check_depth <= limit) return c.Depth >= check_depth;
    if (c.Depth < limit) return false;
    if (HoldsInnerArchive(TmpDrive() + dir)) MarkNotChecked(DepthLimitText());
    return true;
}

// The judgement of an inner archive's unpack exit code, by its row's levels.
void JudgeInnerUnpack(Upload& upload, std::uint16_t code, const PackerEntry& row, const std::string& name_ext, bool enciphered) {
    if (code == row.LevelDiskFull) {
        Screen().SetMessie("Error! Not enough memory on drive " + TmpDrive() + " to unpack");
        LogLine(".......Disk " + TmpDrive() + " full!");
        upload.memory_low = true;
        // What it holds stays unread: no verdict on the upload.
        MarkNotChecked("drive " + TmpDrive() + " full while unpacking " + name_ext);
    } else if (code == row.LevelSecured) {
        Screen().SetMessie("Archive has security-envelope");
        LogLine("...Security envelope");
    } else if (code == row.LevelPassword || enciphered) {
        // As for the upload: a password is no fault, whatever code the
        // row's packer gives for it.
        Screen().SetMessie("Archive is pwd-protected !");
        LogLine("......Pwd protected!");
        EmitDebugLine("OPENINARC : PWD");
    } else {
        Screen().SetMessie("Archive is bad!");
        LogLine("......Archive is bad");
        upload.verdict.judge_bad();
    }
}

// Removes an OIA directory with everything in it. One that will not go is
// named; the work directory's clean-up takes it with the rest.
void RemoveOia(const std::string& oia) {
    if (!Dos().remove_tree(TmpDrive() + oia)) LogLine("? troubles while erasing : " + oia + "\\");
}

// A free name for the OIA directory of NAME in dir: NAME.$, else NAME.$0 to
// NAME.$8. Empty when none is free.
std::string FreeOiaName(const std::string& dir, const std::string& name) {
    for (int i = 0; i < kOiaNameTries; ++i) {
        const std::string o = dir + name + ".$" + (i == 0 ? std::string() : std::to_string(i - 1));
        if (!Dos().get_attributes(TmpDrive() + o)) return o;
    }
    return {};
}

// A plain failure of an unpacker: it ran and said the archive is broken
// (no limit, no start failure, no code the row names).
bool PlainFailure(const ExecResult& result, const PackerEntry& row) {
    if (result.end != ExecResult::End::Exited) return false;
    const std::uint16_t code = result.dos_exit_code();
    return code != 0 && code < kFirstToolTrouble && code != row.LevelDiskFull && code != row.LevelSecured &&
           code != row.LevelPassword;
}

// A member that only its content took for an archive (VENDINFO.DIZ carries
// a ZIP-like block behind its text) and that does not open as one: a data
// file, which the scan of the tree covers as it covers every file.
void DataFile(const std::string& display_name, std::string_view why) {
    EmitDebugLine("OPENINARC : " + display_name + " is a data file (" + std::string(why) + ")");
}

// One inner archive: unpacked into its OIA directory, scanned, and walked.
void OpenOne(Upload& upload, CheckState& c, const std::string& dir, const std::string& display, const std::string& name,
             const std::string& ext, int row) {
    RunState& run = Run();
    ConfigState& config = Config();
    c.NestPk = config.packers.rows[static_cast<std::size_t>(row)];
    const std::string display_name = display + "\\" + name + ext;
    // Its extension names a packer: it is meant as an archive, and one that
    // does not open is broken. Otherwise only its bytes look like one.
    const bool named_as_archive = FindPacker(config.packers, ext) != 0;
    bool line_open = false;
    const auto open_line = [&] {
        if (line_open) return;
        line_open = c.Reported = true;
        Screen().ShowDiskLabel(name, ext, ShownArchiveOf(upload, run));
        Screen().SetMessie("Inserted archive");
        ++run.InnerArchiveCount;
        OpenInnerLine(upload, c, display_name);
        Screen().ShowArcName("[" + upload.dir + upload.name + upload.ext + "]" + display + "\\");
    };
    const std::string oia_wanted = dir + name + ".$";
    if (oia_wanted.size() > kOiaPathMax) {
        open_line();
        Screen().SetMessie("DirName becomes too long, no deeper level possible.");
        LogText("  ! DirName becomes too long, no deeper level possible....");
        // The archive stays unopened, and what it holds unscanned.
        MarkNotChecked(name + ext + " lies too deep to be opened (" + std::to_string(c.Depth) + " levels)");
        return;
    }
    const std::string inner = TmpDrive() + dir + name + ext;
    // What the packer would not show: a second archive in the same bytes,
    // a member named twice.
    const ArchiveInspection inspection = InspectArchive(inner, c.NestPk.Extension.view());
    using Outcome = ArchiveInspection::Outcome;
    // An archive that reads whole but hides a second one is refused as any
    // archive is, whatever its name.
    if (!named_as_archive && inspection.outcome == Outcome::Unread) {
        DataFile(display_name, inspection.reason.empty() ? "its headers do not read" : inspection.reason);
        return;
    }
    if (named_as_archive) open_line();
    const std::string o = FreeOiaName(dir, name);
    if (o.empty() || o.size() > kOiaPathMax || !Dos().make_dir(TmpDrive() + o)) {
        open_line();
        MarkNotChecked("no directory to unpack " + name + ext + " into");
        return;
    }
    EmitDebugLine("MakeOIADir : " + o);
    Must(Dos().change_dir(TmpDrive() + o), "OPENINARC cd " + o);
    c.Cancel = c.Cancel || EscHit();
    bool unpacked = false, data_file = false;
    // A ZIP that declares more entries than the upload may still unpack is
    // not unpacked at all; the cause completes the inner archive's line.
    const ArchiveContent content = ReadArchiveContent(inner);
    const bool flat = UnpacksFlat(config.CvtPack);
    if (!c.Cancel && inspection.outcome != Outcome::Sound) open_line();
    if (!c.Cancel && AcceptInspection(upload, inspection, upload.dir + upload.name + upload.ext + display_name) &&
        (!content.zip_end || RoomForDeclared(content.zip_entries))) {
        Screen().SetAction(action::kUnpack);
        const std::string params = flat ? c.NestPk.UnpackParams.str() : c.NestPk.UnpackDirParams.str();
        UnpackWatch watch(TmpDrive() + o);
        const ExecResult result = EXECWIN(c.NestPk.UnpackProgram.view(), params + " " + inner);
        const std::uint16_t code = result.dos_exit_code();
        // Its headers say a password is needed: that is why it failed.
        const bool password = inspection.enciphered && PlainFailure(result, c.NestPk);
        data_file = !named_as_archive && !password && PlainFailure(result, c.NestPk);
        if (data_file) {
            DataFile(display_name, "its unpacker ended with " + std::to_string(code));
        } else {
            open_line();
            const bool failed = MarkIfToolFailed(UpperCase(SplitDosPath(c.NestPk.UnpackProgram.str()).name), result);
            const bool within_limits = watch.settle();
            c.ExitCode = code;
            EmitDebugLine("OPENINARC UnPackEXIT : " + c.NestPk.Extension.str() + " (" + std::to_string(code) + ")");
            if (!failed && within_limits) {
                if (code != 0) {
                    JudgeInnerUnpack(upload, code, c.NestPk, name + ext, password);
                } else {
                    unpacked = true;
                }
            }
        }
    }
    if (!data_file) open_line();
    if (unpacked) {
        // No link may lead out of the work directory.
        if (const int links = Dos().remove_links_below(TmpDrive() + o); links > 0) {
            LogLine("......Archive is bad");
            LogLine("  ! " + std::to_string(links) + " symbolic link(s) in " + name + ext + " removed");
            upload.verdict.judge_bad();
        } else if (const std::string left = MembersLeftOut(inspection, TmpDrive() + o, flat); !left.empty()) {
            MarkNotChecked(left);
        }
    }
    if (unpacked && !upload.verdict.judged_bad() && !IsNotChecked()) {
        c.Cancel = c.Cancel || EscHit();
        // The scan covers the whole inner tree, subdirectories too; with
        // ScannerSubdirs the scan of the whole work tree covers it later.
        if (!c.Cancel && !config.cfg.ScannerSubdirs && config.cfg.VirusScan && NeedsScan(TmpDrive() + o)) {
            EmitDebugLine("OIA Check Virus Exit");
            ScanUnpacked(upload, TmpDrive() + o);
        }
        if (upload.verdict.infected()) {
            Screen().SetMessie("Found Virus!");
            LogLine(".........Found Virus");
            Alarm();
        } else if (!IsNotChecked()) {
            LogLine("No problems detected");
        }
        c.Cancel = c.Cancel || EscHit();
        if (!upload.verdict.infected() && !c.Cancel && !IsNotChecked()) OPENINARC(upload, c, o + "\\", display + "\\" + name + ext);
    }
    Screen().SetAction(action::kCleanTempDir);
    Must(Dos().change_dir(TmpDrive() + DropBackslash(dir)), "OPENINARC cd ..");
    if (config.cfg.ScannerSubdirs && !IsNotChecked() && !data_file) {
        MOIADir(o + "\\");
    } else {
        RemoveOia(o);
    }
}

}  // namespace

int InnerArchiveRow(std::string_view dos_path) {
    const PackerTable& table = Config().packers;
    const ArchiveContent content = ReadArchiveContent(dos_path);
    const int ext_row = FindPacker(table, SplitDosPath(dos_path).ext);
    if (content.head_read && ext_row != 0) {
        bool has_signature = false;
        if (SignatureMatches(table.rows[static_cast<std::size_t>(ext_row)], content.head, &has_signature) && has_signature) {
            return ext_row;
        }
    }
    if (content.start_row != 0) return content.start_row;
    if (const int zip_row = FindPacker(table, "ZIP"); content.zip_end && zip_row != 0) return zip_row;
    if (ext_row == 0) return 0;
    bool has_signature = false;
    const bool matches = content.head_read && SignatureMatches(table.rows[static_cast<std::size_t>(ext_row)], content.head, &has_signature);
    if (!has_signature || !Config().cfg.VerifyArchive) return ext_row;
    return matches ? ext_row : 0;
}

void OPENINARC(Upload& upload, CheckState& c, const std::string& dir, const std::string& display) {
    c.Cancel = EscHit();
    if (c.Cancel) return;
    if (TooDeep(c, dir)) return;
    ++c.Depth;
    EmitDebugLine("OPENINARC : " + dir);
    const auto stop = [&] { return upload.verdict.refused() || c.Cancel || IsNotChecked(); };
    // Every directory, whatever its attributes.
    if (auto subdirs = Dos().find_all(TmpDrive() + dir + "*.*", kAllEntries)) {
        for (const auto& e : *subdirs) {
            if (stop()) break;
            EmitDebugLine("OPENINARC FindF: " + e.name);
            if (!(e.attr & attr::kDirectory) || e.name == "." || e.name == "..") continue;
            if (InOiaList(dir + e.name + "\\")) continue;
            OPENINARC(upload, c, dir + e.name + "\\", display + "\\" + e.name);
        }
    }
    // Every file, whatever its attributes: a read-only or hidden member
    // neither is an archive nor hides the ones listed after it.
    if (auto files = Dos().find_all(TmpDrive() + dir + "*.*", kAllFiles)) {
        for (const auto& e : *files) {
            if (stop()) break;
            if (e.attr & attr::kDirectory) continue;
            const DosPathParts parts = SplitDosPath(e.name);
            const std::string path = TmpDrive() + dir + e.name;
            const int row = InnerArchiveRow(path);
            if (row == 0) continue;
            // One file that reads as two archives would show each reader
            // something else.
            if (const std::string two = TwoFormats(ReadArchiveContent(path)); !two.empty()) {
                c.Reported = true;
                OpenInnerLine(upload, c, display + "\\" + e.name);
                LogLine("......Archive is bad");
                LogLine("    ! " + display + "\\" + e.name + " holds two archives at once (" + two + "): refused");
                upload.verdict.judge_bad();
                break;
            }
            OpenOne(upload, c, dir, display, parts.name, parts.ext, row);
        }
    }
    --c.Depth;
}

void MOIADir(const std::string& path) {
    EmitDebugLine("MOIADir : " + path);
    OiaList().push_back(path);
}

bool InOiaList(const std::string& path) {
    for (const auto& p : OiaList()) {
        if (p == path) return true;
    }
    return false;
}

void DisposeOIADir() {
    auto& list = OiaList();
    if (list.empty()) return;
    Screen().SetAction(action::kCleanTempDir);
    for (const auto& path : list) {
        EmitDebugLine("DisposeOIADir " + path);
        if (!Dos().remove_tree(TmpDrive() + DropBackslash(path))) LogLine("? troubles while erasing : " + path);
    }
    list.clear();
}

}  // namespace mrv
