#include "checker/drivers/do_wme.h"

#include <vector>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_pipeline.h"
#include "checker/archive/staged_archive.h"
#include "checker/bases/area_entry_checks.h"
#include "checker/bases/board_file_bytes.h"
#include "checker/bases/held_upload.h"
#include "checker/bases/wme_records.h"
#include "checker/drivers/files_bbs_area.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/check_database.h"
#include "checker/services/list_update.h"
#include "checker/services/node_waiting.h"
#include "checker/services/not_checked.h"
#include "checker/services/result_line.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/files/read_rest.h"
#include "common/log/log_file.h"
#include "config/board_files.h"
#include "config/filearea_bbs.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr int kWmeAreas = 200;

// Set when something of the board could not be read or written: the run
// then ends "not checked".
bool g_incomplete = false;
// Set when the walk of an area passed over an upload another node holds:
// that node writes its outcome, and the area is not done for this run.
bool g_left_to_another = false;

std::string ListName(int area) { return "FILEAREA." + std::to_string(area); }

void UnableToUpdate(const std::string& why) {
    Screen().SetMessie("Unable to update FileBase !");
    LogLine(" ! Unable to update FileBase");
    LogLine("   ! " + why);
    g_incomplete = true;
}

// The description found inside the archive: the lines of the description
// temp file behind its header, without empty lines and the tag line, at most
// 20, each cut to the width of a description line. The file is consumed.
std::vector<std::string> TakeDizLines() {
    const ConfigState& config = Checker().config;
    std::vector<std::string> lines;
    if (auto file = LineFile::OpenForRead(DizWorkFile())) {
        (void)file->ReadLine();  // the header
        while (!file->eof() && lines.size() < kWmeMaxLines) {
            auto line = file->ReadLine();
            if (!line || line->empty() || *line == config.cfg.DizTag.view()) continue;
            EmitDebugLine("FBBSInsertDiz : " + *line);
            lines.push_back(line->substr(0, kWmeLineWidth));
        }
        file->close();
    }
    (void)Dos().remove_file(DizWorkFile());
    EmitDebugLine("DizTag        : " + config.cfg.DizTag.str());
    return lines;
}

// Writes the outcome of the check into the entry at rec_no, which was read
// as file_name. With a description from inside the archive the list is
// rewritten whole (the entry's number of records changes) and replaced in
// one step; otherwise the entry's record is changed in place, inside its
// bounds, under the list's exclusive share lock. Both happen under the
// board directory's list lock and only while the entry still names the
// archive. Returns the record of the next entry when the list was
// rewritten.
std::optional<std::int32_t> WmeUpd(int area, std::int32_t rec_no, const std::string& file_name) {
    const ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    const bool is_diz = FileExists(DizWorkFile());
    if (run.upload.old_ext == run.upload.ext && !is_diz && run.upload.pic_desc.empty()) return std::nullopt;
    Screen().SetAction(action::kFileBase);
    const std::vector<std::string> lines = is_diz ? TakeDizLines() : std::vector<std::string>();
    const std::string list = ListName(area);
    const std::string path = config.BbsDir + list;
    auto update = ListUpdate::Begin(config.BbsDir);
    if (!update) {
        UnableToUpdate(path + " could not be locked");
        return std::nullopt;
    }
    const std::string new_name = run.upload.name + run.upload.ext;
    if (!is_diz) {
        auto file = OpenWithRetry(path, OpenMode::ReadWrite);
        if (!file) {
            EmitDebugLine("WmeUpd ResetError :" + path);
            UnableToUpdate(path + " : " + std::string(describe(file.error())));
            return std::nullopt;
        }
        std::string bytes;
        if (!ReadRest(*file, bytes) || WmeRecordName(AsBytes(bytes), rec_no) != file_name) {
            EmitDebugLine("WmeUpd SeekError");
            UnableToUpdate(path + " : entry " + std::to_string(rec_no) + " (" + file_name + ") changed meanwhile");
            return std::nullopt;
        }
        const std::size_t offset = static_cast<std::size_t>(rec_no - 1) * WmeListRecord::kSize;
        std::vector<std::uint8_t> record(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(offset + WmeListRecord::kSize));
        UpdateWmeRecord(record, new_name,
                        run.upload.pic_desc.empty() ? std::nullopt : std::optional<std::string>(run.upload.pic_desc));
        if (!WriteInPlace(*file, static_cast<std::uint32_t>(offset), record)) {
            UnableToUpdate(path + " could not be written");
        }
        return std::nullopt;
    }
    auto bytes = update->read(list);
    if (!bytes || bytes->size() % WmeListRecord::kSize != 0 || WmeRecordName(AsBytes(*bytes), rec_no) != file_name) {
        UnableToUpdate(path + " : entry " + std::to_string(rec_no) + " (" + file_name + ") changed meanwhile");
        return std::nullopt;
    }
    const WmeRewrite rewrite = RewriteWmeEntry(AsBytes(*bytes), rec_no, new_name, lines);
    const std::string_view text(reinterpret_cast<const char*>(rewrite.list.data()), rewrite.list.size());
    if (auto replaced = update->replace(list, text); !replaced) {
        EmitDebugLine("WmeUpd RenameError");
        UnableToUpdate(path + " : " + std::string(describe(replaced.error())));
        return std::nullopt;
    }
    return rewrite.next;
}

// Whether the area's list must be read: it is missing (and yields nothing),
// the slow new-scan is on, or MV-UAC.DAT is older than the list. Remembers
// the list's date for UPD_DDATE. A cancel key read there ends the run.
Result<bool, RunEnd> WmeAreaChanged(const std::string& list_path) {
    auto time = Dos().get_file_time(list_path);
    if (!time) return true;
    NewScanDates dates;
    dates.list = *time;
    const auto unchanged = DAT_S_BBS(dates);
    if (!unchanged.ok()) return unchanged.error();
    return !*unchanged;
}

// Reads and checks the entries of a changed list. False when an archive was
// left unchecked or the list could not be read; the run's end when a cancel
// ends it there.
Result<bool, RunEnd> ScanList(int area, const std::string& area_name, const std::string& list_path, bool& logged) {
    RunState& run = Checker().run;
    const auto log_area = [&] {
        if (!logged) LogLine("\xFE " + area_name);
        logged = true;
    };
    auto read_list = [&]() -> std::optional<std::string> {
        auto bytes = ReadBoardFile(list_path);
        if (!bytes) {
            if (bytes.error() == DosError::FileNotFound) return std::string();
            log_area();
            LogLine("! " + list_path + " : " + std::string(describe(bytes.error())));
            return std::nullopt;
        }
        if (bytes->size() % WmeListRecord::kSize != 0) {
            log_area();
            const std::string text = list_path + " : entry record " +
                                     std::to_string(bytes->size() / WmeListRecord::kSize + 1) + " cut short, area " +
                                     std::to_string(area) + " not checked";
            Screen().SetMessie(text);
            LogLine("! " + text);
            return std::nullopt;
        }
        return std::move(*bytes);
    };
    auto list = read_list();
    if (!list) return false;
    bool all_checked = true;
    std::int32_t pos = 1;
    do {
        const std::int32_t rec_no = pos;
        const WmeEntry entry = ReadWmeEntry(AsBytes(*list), pos);
        pos = entry.next;
        run.upload.name = entry.name;
        run.upload.ext = entry.ext;
        run.upload.base_desc = entry.desc;
        if (!(run.upload.name + run.upload.ext).empty()) Screen().ShowDiskLabel(run.upload.name, run.upload.ext, ShownArchiveOf(run));
        Screen().ShowStatusLine(run.upload.base_desc[0]);
        EmitDebugLine("WmeGetFile (" + std::to_string(pos) + "): " + run.upload.dir + run.upload.name + run.upload.ext);
        if (EscPressed()) {
            KnownNames().ClearNames();
            return RunEnd::cancelled(false);
        }
        if (pos <= 0 || !IsPlainFileName(run.upload.name, run.upload.ext)) continue;
        const std::string path = run.upload.dir + run.upload.name + run.upload.ext;
        if (!FileExists(path) || !CHKDAT()) continue;
        // The entry read again once the upload is held: another node may
        // have checked it, or moved it in the list by a rewrite.
        std::int32_t at = rec_no;
        HeldUpload held([&] {
            const auto now = ReadBoardFile(list_path);
            if (!now || now->size() % WmeListRecord::kSize != 0) return false;
            at = FindWmeEntry(AsBytes(*now), entry.file_name, rec_no);
            return at > 0;
        });
        if (held.state() == HeldUpload::State::Cancelled) {
            KnownNames().ClearNames();
            return RunEnd::cancelled(false);
        }
        if (held.state() != HeldUpload::State::Take) {
            if (held.state() == HeldUpload::State::HeldByAnother) g_left_to_another = true;
            if (held.state() == HeldUpload::State::Failed) all_checked = false;
            continue;
        }
        log_area();
        const std::string shown = ShownPath(path);
        if (auto end = NormalCvt(Checker().run.upload, path)) return *end;
        ReportArchiveResult(shown, Checker().run.upload);
        if (UploadNotChecked()) {
            all_checked = false;  // not recorded, its entry left alone: tried again next run
        } else {
            if (run.upload.ext != run.upload.old_ext) LogConverted();
            const auto next = WmeUpd(area, at, entry.file_name);
            WRITEDAT(run.upload.name + run.upload.ext);
            EndStageAfterEntry();
            // A list rewritten, by this node or another, is read again; the
            // walk goes on behind the entry in it.
            if (next || at != rec_no) {
                auto again = read_list();
                if (!again) return false;
                list = std::move(again);
                pos = next ? *next : ReadWmeEntry(AsBytes(*list), at).next;
            }
        }
        // MV-UAC.DAT must look older than the list until the list is read
        // to its end, so that a run ended early leaves it to be read again.
        MarkDatStale();
    } while (pos > 0);
    return all_checked;
}

}  // namespace

bool WmeFinishLeftEntry() {
    ConfigState& config = Checker().config;
    const RunState& run = Checker().run;
    if (!FindBbsDir(config, Dos())) return true;  // the run ends for it before any area
    auto areas = ReadFileAreaBbs(config.BbsDir + std::string(FileAreaBbsRecord::kFileName), Dos());
    if (!areas) return true;
    const std::string old_name = UpperCase(run.upload.name + run.upload.old_ext);
    const bool incomplete_before = g_incomplete;
    for (std::size_t i = 0; i < areas->areas.size() && i < static_cast<std::size_t>(kWmeAreas); ++i) {
        if (UpperCase(areas->areas[i].dir) != UpperCase(run.upload.dir)) continue;
        const int n = static_cast<int>(i) + 1;
        const auto list = ReadBoardFile(config.BbsDir + ListName(n));
        if (!list || list->size() % WmeListRecord::kSize != 0) continue;
        const std::int32_t records = static_cast<std::int32_t>(list->size() / WmeListRecord::kSize);
        for (std::int32_t r = 1; r <= records; ++r) {
            const std::string name = WmeRecordName(AsBytes(*list), r);
            if (UpperCase(name) != old_name) continue;
            (void)WmeUpd(n, r, name);
            return g_incomplete == incomplete_before;
        }
    }
    return true;  // no entry names the upload any more: the run that ended wrote it
}

RunEnd DoWme() {
    ConfigState& config = Checker().config;
    RunState& run = Checker().run;
    if (!FindBbsDir(config, Dos())) return RunEnd::finished(1);
    EmitDebugLine("DoWme");
    const std::string area_file = config.BbsDir + std::string(FileAreaBbsRecord::kFileName);
    auto areas = ReadFileAreaBbs(area_file, Dos());
    if (!areas) {
        EmitDebugLine("Error while opening :" + area_file);
        const std::string text = "Couldn't read " + area_file + " : " + std::string(describe(areas.error()));
        Screen().SetMessie(text);
        LogLine("! " + text);
        Screen().show_end_screen(ShownArchiveOf(run));
        return RunEnd::finished(3);
    }
    if (areas->torn_area && *areas->torn_area <= kWmeAreas) {
        const std::string text = std::string(FileAreaBbsRecord::kFileName) + " : record of area " +
                                 std::to_string(*areas->torn_area) + " cut short, area not checked";
        Screen().SetMessie(text);
        LogLine("! " + text);
        g_incomplete = true;
    }
    std::size_t served = 0;
    for (int n = 1; n <= kWmeAreas; ++n) {
        if (EscPressed()) return RunEnd::cancelled(false);
        if (!config.areas.is_checked(n)) continue;
        std::string name;
        run.upload.dir.clear();
        if (static_cast<std::size_t>(n) <= areas->areas.size()) {
            name = areas->areas[static_cast<std::size_t>(n) - 1].name;
            run.upload.dir = areas->areas[static_cast<std::size_t>(n) - 1].dir;
        } else {
            EmitDebugLine("Blockread Error in  :" + area_file);
        }
        EmitDebugLine("DoWme : " + name + " " + run.upload.dir);
        bool logged = false;
        if (!name.empty()) Screen().ShowArcName(name);
        if (name.empty() || run.upload.dir.empty()) continue;
        ++served;
        const std::string list_path = config.BbsDir + ListName(n);
        const auto changed = WmeAreaChanged(list_path);
        if (!changed.ok()) return changed.error();
        if (!*changed) continue;
        if (DirExists(run.upload.dir)) {
            if (auto end = GETDAT()) return *end;
            BeginAreaWalk();
            g_left_to_another = false;
            const auto scanned = ScanList(n, name, list_path, logged);
            if (!scanned.ok()) return scanned.error();
            const bool complete = *scanned;
            KnownNames().ClearNames();
            if (complete && !g_left_to_another) {
                UPD_DDATE();
            } else {
                EndAreaWalkUnfinished();
                if (!complete) g_incomplete = true;
            }
        } else {
            if (!logged) LogLine("\xFE " + name);
            Screen().SetMessie("Directory not found : " + run.upload.dir);
            LogLine("! Directory not found : " + run.upload.dir);
        }
        if (EscPressed()) {
            KnownNames().ClearNames();
            return RunEnd::cancelled(false);
        }
    }
    if (served == 0 && !g_incomplete) {
        TellNoAreaSelected("FILEAREA.BBS");
        g_incomplete = true;
    }
    Screen().show_end_screen(ShownArchiveOf(run));
    return RunEnd::finished(g_incomplete ? 3 : 0);
}

}  // namespace mrv
