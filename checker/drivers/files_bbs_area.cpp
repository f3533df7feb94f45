#include "checker/drivers/files_bbs_area.h"

#include "base/blank_trim.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_pipeline.h"
#include "checker/bases/area_entry_checks.h"
#include "checker/bases/area_dir.h"
#include "checker/bases/continuation_lines.h"
#include "checker/bases/files_bbs.h"
#include "checker/bases/held_upload.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/not_checked.h"
#include "checker/services/result_line.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "config/board_files.h"
#include "platform/dos_filesystem.h"
#include "platform/host_clock.h"

namespace mrv {

namespace {

constexpr std::size_t kDescWidth = 70;
constexpr std::size_t kMaxName = 8;
constexpr std::size_t kMaxExt = 4;  // with the dot

// One packed unit (two seconds) earlier, counted as time so that :00
// seconds do not become an impossible time.
std::uint32_t OneUnitEarlier(std::uint32_t packed) { return PackedFromHostTime(HostTimeFromPacked(packed) - 2); }

// The area's list could not be opened: the message line and two log lines,
// with the area's number so that the sysop finds the record.
void ReportListError(DosError error, const BoardArea& area, const FilesBbsBoard& board) {
    const std::string list = Checker().config.cfg.FilesBbsName.str();
    const std::string stop = board.full_stop ? "." : "";
    std::string text;
    switch (error) {
        case DosError::FileNotFound: text = "No " + list + stop; break;
        case DosError::PathNotFound:
        case DosError::InvalidDrive:  // a drive the map does not have
            text = "Path not found : " + Checker().run.upload.dir;
            break;
        case DosError::AccessDenied: text = "File access denied for " + list + stop; break;
        default: text = "Unknown Error while reading " + list; break;
    }
    Screen().SetMessie(text);
    LogLine("- " + area.name);
    LogLine("  \xFE " + text);
    LogAreaNumber(area.number);
}

// A list that opened cannot be read on (an I/O error): the run ends through
// the run-time error report.
[[noreturn]] void ListReadError(DosError error, const std::string& path) {
    RaiseRunTimeError(code_of(error), "reading " + path);
}

std::string NextLine(LineFile& list, const std::string& path) {
    auto line = list.ReadWholeLine();
    if (!line) ListReadError(line.error(), path);
    return std::move(*line);
}

// The continuation lines under the entry just read become description lines
// 2 to 20; the first line that is not one ends the collection (the main loop
// reads it again after the list is reopened).
void CollectContinuation(LineFile& list, const std::string& path) {
    RunState& run = Checker().run;
    const auto marker = static_cast<char>(Checker().config.cfg.LongDescChar);
    for (std::size_t n = 1; n < run.upload.base_desc.size() && !run.upload.base_desc[n - 1].empty() && !list.eof(); ++n) {
        const std::string more = NextLine(list, path);
        if (!IsContinuationLine(more, marker)) break;
        run.upload.base_desc[n] = ContinuationText(more, marker).substr(0, kDescWidth);
    }
}

// An area without a list or without a directory has nothing to check; one
// whose list exists but cannot be read may hold archives left unchecked.
bool Skippable(DosError error) {
    return error == DosError::FileNotFound || error == DosError::PathNotFound || error == DosError::InvalidDrive;
}

// How the scan of a changed list ended.
struct ListScan {
    bool read_to_end = true;  // false: the list could not be opened again
    bool all_checked = true;  // false: an archive ended "not checked" (not recorded)
    bool left_to_another = false;  // an upload another node held was passed over
    MaybeRunEnd end;               // the run ends here (a cancel)
};

// Reads the list of a changed area and checks every new archive it names.
// The list is closed while an archive is checked (its entry may be rewritten
// meanwhile) and read on behind the entry afterwards.
ListScan ScanList(LineFile list, const std::string& path) {
    RunState& run = Checker().run;
    const ConfigState& config = Checker().config;
    ListScan scan;
    std::size_t counter = 0;
    while (!list.eof()) {
        run.upload.verdict.clear_bad();
        std::string line = NextLine(list, path);
        ++counter;
        if (CHK_FRA(line)) {
            Screen().ShowStatusLine(run.upload.base_desc[0]);
            if (config.cfg.WriteDizToArchive) CollectContinuation(list, path);
            list.close();
            // The list read again once the upload is held: another node may
            // have checked it meanwhile.
            const HeldUpload held([&] { return IsListed(run.upload.name + run.upload.ext); });
            if (held.state() == HeldUpload::State::Take) {
                const std::string as_found = ShownPath(line);
                scan.end = NormalCvt(Checker().run.upload, line);
                if (scan.end) return scan;
                ReportArchiveResult(as_found, Checker().run.upload);
                // An upload that could not be checked is not recorded: the
                // next run tries it again.
                if (UploadNotChecked()) {
                    scan.all_checked = false;
                } else {
                    WRITEDAT(run.upload.name + run.upload.ext);
                }
            } else if (held.state() == HeldUpload::State::HeldByAnother) {
                scan.left_to_another = true;
            } else if (held.state() == HeldUpload::State::Failed) {
                scan.all_checked = false;
            } else if (held.state() == HeldUpload::State::Cancelled) {
                KnownNames().ClearNames();
                scan.end = RunEnd::cancelled(false);
                return scan;
            }
            // The append has made MV-UAC.DAT look newer than the list; until
            // the whole list is read it must look older, so that a run that
            // ends early leaves the area to be read again.
            MarkDatStale();
            auto again = LineFile::OpenForRead(path);
            if (!again) {
                LogLine("  \xFE " + path + " : " + std::string(describe(again.error())));
                scan.read_to_end = false;
                return scan;
            }
            list = std::move(*again);
            for (std::size_t i = 0; i < counter && !list.eof(); ++i) (void)NextLine(list, path);
        }
        if (EscPressed()) {
            list.close();
            KnownNames().ClearNames();
            scan.end = RunEnd::cancelled(false);
            return scan;
        }
    }
    return scan;
}

// One selected area: the fast new-scan, and the scan of a changed list.
// False when archives of the area may have been left unchecked; the run's
// end when a cancel ends it there (the area is left to be read again).
Result<bool, RunEnd> ScanFilesBbsArea(const BoardArea& area, const FilesBbsBoard& board) {
    RunState& run = Checker().run;
    const ConfigState& config = Checker().config;
    run.upload.dir = FormAreaDir(area.dir, config.BbsDir, Dos().current_drive());
    const std::string path = run.upload.dir + config.cfg.FilesBbsName.str();
    // The list's date first: an unchanged area is done without opening it.
    NewScanDates dates;
    {
        auto time = Dos().get_file_time(path);
        if (!time) {
            ReportListError(time.error(), area, board);
            return Skippable(time.error());
        }
        dates.list = *time;
    }
    const auto new_scan = DAT_S_BBS(dates);
    if (!new_scan.ok()) return new_scan.error();
    const bool unchanged = *new_scan;
    ListScan scan;
    if (unchanged) {
        Screen().SetMessie("No new files...");
    } else {
        auto list = LineFile::OpenForRead(path);
        if (!list) {
            ReportListError(list.error(), area, board);
            return Skippable(list.error());
        }
        SAVE_FBBS();  // only where something may change: an unchanged area is not touched
        Screen().SetMessie("Scanning for new files...");
        if (auto end = GETDAT()) return *end;
        BeginAreaWalk();
        LogLine("- " + area.name);
        scan = ScanList(std::move(*list), path);
        if (scan.end) return *scan.end;
        KnownNames().ClearNames();
    }
    if (!scan.read_to_end || !scan.all_checked || scan.left_to_another) {
        EndAreaWalkUnfinished();  // read again next time
    } else if (!unchanged || dates.dat != run.DescListTime) {
        UPD_DDATE();  // an unchanged area whose date is already right is not touched
    }
    return scan.read_to_end;
}

}  // namespace

void LogAreaNumber(int number) { LogLine("    (area " + std::to_string(number) + ")"); }

bool CHK_FRA(std::string& line) {
    EmitDebugLine("CHK_FRA");
    RunState& run = Checker().run;
    const CfgRecord& cfg = Checker().config.cfg;
    run.upload.ext.clear();
    if (line.empty() || line[0] == ' ' || line[0] == '\r') return false;
    run.upload.base_desc.fill({});
    const auto blank = line.find(' ');
    if (blank != std::string::npos) {
        if (cfg.WriteDizToArchive) {
            std::string desc = line.substr(blank);
            // A download counter ("[12]") is no part of the description.
            const auto start = desc.find(static_cast<char>(cfg.DlCounterStart));
            const auto end = desc.find(static_cast<char>(cfg.DlCounterEnd));
            if (start != std::string::npos && end != std::string::npos && end > start) desc.erase(start, end - start + 1);
            EmitDebugLine("CHK_FRA Desc : " + desc);
            run.upload.base_desc[0] = TrimLeft(desc).substr(0, kDescWidth);
        }
        line.resize(blank);
    }
    // The extension is looked for in the whole name, so that a name of eight
    // characters keeps its extension.
    const auto dot = line.find('.');
    const std::string name = line.substr(0, std::min(dot, kMaxName));
    const std::string ext = dot == std::string::npos ? std::string() : line.substr(dot, kMaxExt);
    line = run.upload.dir + name + ext;
    // A name that is not a plain file name leaves no trace in the run state
    // (the end of the run looks for a set-aside archive by the upload's name).
    const bool plain = IsPlainFileName(name, ext);
    run.upload.name = plain ? UpperCase(name) : std::string();
    run.upload.ext = plain ? UpperCase(ext) : std::string();
    const bool result = plain && FileExists(line) && CHKDAT();
    EmitDebugLine((result ? "CHK_FRA True : " : "CHK_FRA False: ") + line);
    return result;
}

Result<bool, RunEnd> DAT_S_BBS(NewScanDates& dates) {
    EmitDebugLine("DAT_S_BBS");
    RunState& run = Checker().run;
    // A list changed within the present date unit may change again within
    // it, unseen by a comparison of dates: the area is then read again.
    run.DescListTime = dates.list >= NowPacked() ? OneUnitEarlier(dates.list) : dates.list;
    if (Checker().config.cfg.BaseFlags & base_flag::SlowNewScan) return false;
    if (EscPressed()) return RunEnd::cancelled(true);
    // The date alone is wanted; it is read without opening the file, so its
    // attribute stays as it is.
    const auto dat = Dos().get_file_time(run.upload.dir + "MV-UAC.DAT");
    if (dat) dates.dat = *dat;
    const std::uint32_t compared = dat ? *dat : dates.list - 1;
    return static_cast<std::int32_t>(compared) >= static_cast<std::int32_t>(dates.list);
}

RunEnd RunFilesBbsBoard(const FilesBbsBoard& board) {
    EmitDebugLine(board.driver);
    ConfigState& config = Checker().config;
    if (!FindBbsDir(config, Dos())) return RunEnd::finished(1);
    const std::string area_file(board.area_file);
    auto areas = board.read_areas(config.BbsDir + area_file, Dos());
    if (!areas) {
        if (areas.error() == DosError::ReadFault) ListReadError(areas.error(), config.BbsDir + area_file);
        LogLine("! Couldn't find " + area_file + " !");
        Screen().SetMessie("Couldn't find " + area_file + " !");
        return RunEnd::finished(board.missing_area_file_code);
    }
    bool all_read = true;
    if (areas->torn_area) {
        const std::string text = area_file + " : record of area " + std::to_string(*areas->torn_area) +
                                 " cut short, area not checked";
        Screen().SetMessie(text);
        LogLine("! " + text);
        all_read = false;
    }
    if (areas->records_beyond_table > 0) {
        EmitDebugLine(area_file + " : " + std::to_string(areas->records_beyond_table) + " areas beyond " +
                      std::to_string(AreaTable::kSlots) + " not checked");
    }
    std::size_t served = 0;
    for (const BoardArea& area : areas->areas) {
        if (area.name.empty() || !config.areas.is_checked(area.number)) continue;
        ++served;
        Screen().ShowStatusLine("\xFE " + area.name.substr(0, board.status_name_width));
        const auto scanned = ScanFilesBbsArea(area, board);
        if (!scanned.ok()) return scanned.error();
        if (!*scanned) all_read = false;
    }
    if (served == 0 && all_read) {
        // Nothing was looked at: most likely the area file is missing or
        // selects none of the board's areas. A nightly job must see that.
        TellNoAreaSelected(area_file);
        all_read = false;
    }
    Screen().show_end_screen(ShownArchiveOf(Checker().run));
    return RunEnd::finished(all_read ? 0 : 3);
}

}  // namespace mrv
