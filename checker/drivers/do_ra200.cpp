#include "checker/drivers/do_ra200.h"

#include <algorithm>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_pipeline.h"
#include "checker/bases/area_dir.h"
#include "checker/bases/area_entry_checks.h"
#include "checker/bases/held_upload.h"
#include "checker/bases/ra200_file_base.h"
#include "checker/bases/upd_last_file_desc.h"
#include "checker/drivers/files_bbs_area.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/not_checked.h"
#include "checker/services/result_line.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"
#include "common/run_error.h"
#include "config/board_files.h"
#include "config/files_ra200.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr std::size_t kMaxName = 8;
constexpr std::size_t kMaxExt = 4;  // with the dot
constexpr std::size_t kDescWidth = 70;
constexpr std::uint8_t kNotToCheck = kFdbNotToCheck;

void LogAreaOnce(const std::string& area_name, bool& logged) {
    if (logged) return;
    LogLine("- " + area_name);
    logged = true;
}

// CONFIG.RA: the archiver map, or the end of the run. A board whose
// configuration cannot be read is not checked at all.
Result<std::array<int, ConfigRaRecord::kArchivers>, RunEnd> ReadRaArchivers() {
    const ConfigState& config = Checker().config;
    const std::string path = config.BbsDir + "CONFIG.RA";
    auto record = ReadConfigRa(path, Dos());
    if (!record) {
        if (record.error() == DosError::InvalidFormat || record.error() == DosError::ReadFault) {
            Screen().SetMessie("CONFIG.RA not version 2.00 !\a");
            LogLine("! == " + path + " not version 2.00 ==");
        } else {
            Screen().SetMessie("Unable to open CONFIG.RA!\a");
            LogLine("! == Unable to open " + path + " ==");
        }
        Screen().show_end_screen(ShownArchiveOf(Checker().run));
        return RunEnd::finished(3);
    }
    return ArchiverMap(*record, config.packers);
}

// The message of a database file that cannot be opened.
std::string OpenErrorText(const FdbOpenError& failed) {
    const DosPathParts parts = SplitDosPath(failed.path);
    const std::string file = parts.name + parts.ext;
    switch (failed.error) {
        case DosError::FileNotFound: return "No " + file;
        case DosError::PathNotFound:
        case DosError::InvalidDrive: return "Path not found : " + parts.dir.substr(0, parts.dir.size() - 1);
        case DosError::AccessDenied: return "File access denied for " + file;
        default: return "Unknown Error while reading " + file;
    }
}

// The entry's description, for the archive's FILE_ID.DIZ.
void TakeDescription(std::int32_t desc, const FdbPaths& paths) {
    RunState& run = Checker().run;
    run.upload.base_desc.fill({});
    if (!Checker().config.cfg.WriteDizToArchive || desc < 0) return;
    FdbOpenError failed;
    auto files = OpenFdbFiles(paths, FdbAccess::Read, failed);
    if (!files) return;
    const auto lines = ReadFdbDescription(files->txt, desc, Checker().config.cfg.DizFillSpaces, kDescWidth);
    for (std::size_t i = 0; i < lines.size() && i < run.upload.base_desc.size(); ++i) run.upload.base_desc[i] = lines[i];
}

// Whether header k of the area still names the file, as a file to check.
bool StillListed(const FdbPaths& paths, std::size_t k, const std::string& name) {
    FdbOpenError failed;
    auto files = OpenFdbFiles(paths, FdbAccess::Read, failed);
    if (!files) return false;
    const auto hdr = ReadFdbRecord<FdbHdrRecord>(files->hdr, k);
    return hdr && hdr->Name.str() == name && (hdr->Attrib & kNotToCheck) == 0;
}

// Whether the listing has an entry i, reading its next block when the one
// read is walked: i then starts again at 0. Each block is read under a
// shared lock of its own, the files closed again before any archive is
// checked. A block that cannot be read leaves the area unfinished, to be
// read again by the next run.
bool NextFdbEntry(const FdbPaths& paths, FdbListing& listing, std::size_t& i, bool& all_checked) {
    while (i >= listing.entries.size()) {
        if (!listing.more) return false;
        FdbOpenError failed;
        auto files = OpenFdbFiles(paths, FdbAccess::Read, failed);
        if (files) listing = ReadFdbListing(*files, listing.next);
        if (!files || !listing.damage.empty()) {
            all_checked = false;
            return false;
        }
        i = 0;
    }
    return true;
}

struct AreaResult {
    bool read = true;  // false: the area could not be looked at, or not wholly
    MaybeRunEnd end;   // the run ends here (a cancel)
};

AreaResult ScanArea(const Ra200Area& area, const std::array<int, ConfigRaRecord::kArchivers>& archivers) {
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    AreaResult result;
    bool logged = false;
    const std::string number = std::to_string(area.number);

    const bool mapped = area.archiver >= 1 && area.archiver <= archivers.size() && archivers[area.archiver - 1] != 0;
    config.cfg.CvtPackIndex = static_cast<std::uint8_t>(mapped ? archivers[area.archiver - 1] : 0);
    run.upload.dir = FormAreaDir(area.dir, config.BbsDir, Dos().current_drive());
    const FdbPaths paths = FdbPathsOf(config.FdbDir, area.number);

    // The listing and the files' dates, read under shared locks; the files
    // are closed again before any archive is checked, whose entry is then
    // written.
    FdbListing listing;
    NewScanDates dates;
    {
        FdbOpenError failed;
        auto files = OpenFdbFiles(paths, FdbAccess::Read, failed);
        if (!files) {
            const std::string text = OpenErrorText(failed);
            Screen().SetMessie(text);
            LogAreaOnce(area.name, logged);
            LogLine("  \xFE " + text);
            LogAreaNumber(area.number);
            // A missing database has nothing to check; one that cannot be
            // opened may hold archives left unchecked.
            result.read = failed.error == DosError::FileNotFound || failed.error == DosError::PathNotFound;
            return result;
        }
        listing = ReadFdbListing(*files);
        for (DosFile* file : {&files->idx, &files->hdr, &files->txt}) {
            if (file->is_open()) dates.list = std::max(dates.list, file->get_time().value_or(0));
        }
    }
    if (!listing.damage.empty()) {
        const std::string text = "FDB" + number + " is damaged (" + listing.damage + "): area not checked";
        Screen().SetMessie(text);
        LogAreaOnce(area.name, logged);
        LogLine("  ! " + text + " (area " + number + ")");
        result.read = false;
        return result;
    }
    EmitDebugLine("RA200_DAT_S_BBS");
    const auto new_scan = DAT_S_BBS(dates);
    if (!new_scan.ok()) {
        result.end = new_scan.error();
        return result;
    }
    const bool unchanged = *new_scan;
    bool all_checked = true;
    bool left_to_another = false;  // an upload another node held was passed over: its area is not done
    if (unchanged) {
        Screen().SetMessie("No new files...");
    } else {
        Screen().SetMessie("Scanning for new files...");
        if (!mapped) {
            LogAreaOnce(area.name, logged);
            LogLine("  \xFE Archiver " + std::to_string(area.archiver) +
                    " selects no packer: archives are checked without conversion (area " + number + ")");
        }
        result.end = GETDAT();
        if (result.end) return result;
        BeginAreaWalk();
        for (std::size_t i = 0; NextFdbEntry(paths, listing, i, all_checked); ++i) {
            const FdbEntry& entry = listing.entries[i];
            const std::size_t k = entry.record;
            run.upload.verdict.clear_bad();
            std::string path = entry.name;
            if (!entry.name.empty() && (entry.attrib & kNotToCheck) == 0 && RA200_CHKFRA(path, area.name, logged)) {
                // The header read again once the upload is held: another
                // node may have checked and renamed it meanwhile.
                const HeldUpload held([&] { return StillListed(paths, k, entry.name); });
                if (held.state() == HeldUpload::State::Cancelled) {
                    KnownNames().ClearNames();
                    result.end = RunEnd::cancelled(false);
                    return result;
                }
                if (held.state() != HeldUpload::State::Take) {
                    if (held.state() == HeldUpload::State::HeldByAnother) left_to_another = true;
                    if (held.state() == HeldUpload::State::Failed) all_checked = false;
                    continue;
                }
                LogAreaOnce(area.name, logged);
                EmitDebugLine("RouteCheck " + path);
                TakeDescription(entry.desc, paths);
                SetRa200Area(run.upload.dir, area.number);
                const std::string as_found = ShownPath(path);
                result.end = NormalCvt(Checker().run.upload, path);
                if (result.end) return result;
                ReportArchiveResult(as_found, Checker().run.upload);
                // An upload that could not be checked is not recorded: the
                // next run tries it again.
                if (UploadNotChecked()) {
                    all_checked = false;
                } else {
                    WRITEDAT(run.upload.name + run.upload.ext);
                }
                // Until the whole listing is walked the area must look
                // changed, so that a run that ends early reads it again.
                MarkDatStale();
                Screen().ShowStatusLine("\xFE " + area.name);
            }
            if (EscPressed()) {
                KnownNames().ClearNames();
                result.end = RunEnd::cancelled(false);
                return result;
            }
        }
        KnownNames().ClearNames();
    }
    if (!all_checked || left_to_another) {
        EndAreaWalkUnfinished();
    } else if (!unchanged || dates.dat != run.DescListTime) {
        UPD_DDATE();
    }
    return result;
}

}  // namespace

std::array<int, ConfigRaRecord::kArchivers> ArchiverMap(const ConfigRaRecord& config_ra, const PackerTable& packers) {
    std::array<int, ConfigRaRecord::kArchivers> map{};
    for (std::size_t i = 0; i < map.size(); ++i) {
        std::string ext = UpperCase(config_ra.ArchiverExt[i].view());
        if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
        map[i] = ext.empty() ? 0 : FindPacker(packers, ext);
    }
    return map;
}

bool RA200_CHKFRA(std::string& name, const std::string& area_name, bool& area_logged) {
    EmitDebugLine("RA200_CHKFRA");
    RunState& run = Checker().run;
    run.upload.ext.clear();
    name = name.substr(0, name.find(' '));
    const auto dot = name.find('.');
    const std::string base = name.substr(0, std::min(dot, kMaxName));
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot, kMaxExt);
    name = run.upload.dir + base + ext;
    // A database names files of its area, never a path or a pattern; such
    // a name leaves no trace in the run state.
    const bool plain = IsPlainFileName(base, ext);
    run.upload.name = plain ? UpperCase(base) : std::string();
    run.upload.ext = plain ? UpperCase(ext) : std::string();
    if (!plain) return false;
    if (FileExists(name)) {
        EmitDebugLine("RA200_CHKDAT");
        return CHKDAT();
    }
    LogAreaOnce(area_name, area_logged);
    LogFileHead(run.upload.name + run.upload.ext, "");
    LogLine("....where is it ?!?!");
    Screen().SetMessie("Where is the archive ?!?");
    return false;
}

RunEnd DORA200() {
    EmitDebugLine("DORA200");
    ConfigState& config = Checker().config;
    if (!FindBbsDir(config, Dos())) return RunEnd::finished(1);
    const auto archivers = ReadRaArchivers();
    if (!archivers.ok()) return archivers.error();
    auto areas = ReadFilesRa200(config.BbsDir + "FILES.RA", Dos());
    if (!areas) {
        if (areas.error() == DosError::ReadFault) RaiseRunTimeError(code_of(areas.error()), "reading " + config.BbsDir + "FILES.RA");
        LogLine("! Couldn't find FILES.RA !");
        Screen().SetMessie("Couldn't find FILES.RA !");
        return RunEnd::finished(1);
    }
    bool all_read = true;
    if (areas->torn_area) {
        const std::string text = "FILES.RA : record of area " + std::to_string(*areas->torn_area) +
                                 " cut short, area not checked";
        Screen().SetMessie(text);
        LogLine("! " + text);
        all_read = false;
    }
    if (areas->records_beyond > 0) {
        LogLine("! FILES.RA : " + std::to_string(areas->records_beyond) + " areas beyond " +
                std::to_string(kMaxRa200Areas) + " not checked");
        all_read = false;
    }
    std::size_t served = 0;
    for (const Ra200Area& area : areas->areas) {
        if (area.name.empty() || !(area.attrib & FilesRa200Record::kCheckUploads)) continue;
        ++served;
        Screen().ShowStatusLine("\xFE " + area.name);
        const AreaResult scanned = ScanArea(area, *archivers);
        if (scanned.end) return *scanned.end;
        if (!scanned.read) all_read = false;
    }
    if (served == 0 && all_read) {
        const std::string text = "! No area of FILES.RA is marked for upload checking: not checked.";
        Screen().write_line(text);
        LogLine(text);
        all_read = false;
    }
    Screen().show_end_screen(ShownArchiveOf(Checker().run));
    return RunEnd::finished(all_read ? 0 : 3);
}

}  // namespace mrv
