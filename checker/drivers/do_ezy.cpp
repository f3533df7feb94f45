#include "checker/drivers/do_ezy.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/archive/archive_pipeline.h"
#include "checker/archive/staged_archive.h"
#include "checker/bases/area_entry_checks.h"
#include "checker/bases/board_file_bytes.h"
#include "checker/bases/ezy_records.h"
#include "checker/bases/ffidx_table.h"
#include "checker/bases/held_upload.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/node_waiting.h"
#include "checker/services/not_checked.h"
#include "checker/services/result_line.h"
#include "checker/services/run_end.h"
#include "checker/services/shown_archive_of.h"
#include "checker/state/run_state.h"
#include "checker/state/upload_claim.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/log/log_file.h"
#include "config/board_files.h"
#include "config/constant_ezy.h"
#include "config/files_ezy.h"
#include "config/packer_table.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

constexpr std::size_t kMaxArcDir = 67;

// What the run reads once from the board.
struct EzyBoard {
    std::string base_dir;   // the per-area lists, without trailing backslash
    std::string index_dir;  // FFIDX.EZY, without trailing backslash
    std::uint16_t max_areas = 0;
    EzyPathTable paths;
    std::vector<FilesEzyRecord> areas;  // FILES.EZY up to max_areas
    bool index_damage_told = false;
    // Where FFIDX.EZY puts the files of the area being walked, found at its
    // first archive not in the area's directory; looked for again in the
    // next area, whose list is read then too, so that files another node
    // indexes meanwhile are found there.
    std::vector<std::string> index_keys;  // of the area's unchecked records
    std::optional<FfidxTable> index;
    bool index_unusable = false;  // torn: not used in this area
};

// Set when something of the board could not be read or written: the run
// then ends "not checked".
bool g_incomplete = false;

std::string WithoutBackslash(std::string dir) {
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();
    return dir;
}

// A board file that must be there could not be opened: the run ends.
RunEnd EzyOpenFailed(DosError error, const std::string& path) {
    std::string text;
    switch (error) {
        case DosError::FileNotFound: text = "File not found : " + path; break;
        case DosError::AccessDenied: text = "File access denied for " + path; break;
        default: text = "Unknown error(" + std::to_string(code_of(error)) + ") while opening " + path; break;
    }
    Screen().SetMessie(text);
    LogLine("! " + text);
    Screen().show_end_screen(ShownArchiveOf(Checker().run));
    return RunEnd::finished(3);
}

// A board file that is there but not what Ezycom writes: the run ends.
RunEnd EzyFileDamaged(const std::string& path, const std::string& what) {
    const std::string text = path + " : " + what + ", not checked";
    Screen().SetMessie(text);
    LogLine("! " + text);
    Screen().show_end_screen(ShownArchiveOf(Checker().run));
    return RunEnd::finished(3);
}

Result<std::string, RunEnd> MustRead(const std::string& path) {
    auto bytes = ReadBoardFile(path);
    if (!bytes) return EzyOpenFailed(bytes.error(), path);
    return std::move(*bytes);
}

void TellDamage(const std::string& text) {
    Screen().SetMessie(text);
    LogLine("! " + text);
    g_incomplete = true;
}

std::string Torn(std::size_t size, std::size_t record_size) {
    return "record " + std::to_string(size / record_size + 1) + " cut short (" + std::to_string(size) +
           " bytes, records of " + std::to_string(record_size) + ")";
}

// The board's files, or the end of the run when one is missing or damaged.
Result<EzyBoard, RunEnd> INIT_EZY() {
    EmitDebugLine("INIT_EZY");
    ConfigState& config = Checker().config;
    if (!FindBbsDir(config, Dos())) return RunEnd::finished(1);
    EzyBoard board;

    const std::string config_path = config.BbsDir + std::string(ConfigEzyRecord::kFileName);
    const auto read_config = MustRead(config_path);
    if (!read_config.ok()) return read_config.error();
    const std::string& config_bytes = *read_config;
    if (config_bytes.size() < ConfigEzyRecord::kSize) return EzyFileDamaged(config_path, "shorter than one record");
    const auto record = ConfigEzyRecord::Decode(AsBytes(config_bytes).first(ConfigEzyRecord::kSize));
    board.base_dir = WithoutBackslash(record->BaseDir.str());
    board.index_dir = WithoutBackslash(record->IndexDir.str());

    const std::string constant_path = config.BbsDir + std::string(ConstantEzyRecord::kFileName);
    const auto max_areas = ReadEzyMaxAreas(constant_path, Dos());
    if (!max_areas) {
        auto file = Dos().open(constant_path, OpenMode::ReadOnly);
        if (!file) return EzyOpenFailed(file.error(), constant_path);
        return EzyFileDamaged(constant_path, "shorter than one record");
    }
    board.max_areas = *max_areas;

    // The download paths: every record is served, however many there are.
    EmitDebugLine("EZY_INIT_FP");
    Screen().SetMessie("Reading FILEPATH.EZY");
    const std::string path_file = config.BbsDir + std::string(FilePathEzyRecord::kFileName);
    const auto path_bytes = MustRead(path_file);
    if (!path_bytes.ok()) return path_bytes.error();
    board.paths = ParseEzyPathTable(AsBytes(*path_bytes));
    if (board.paths.torn_record) {
        TellDamage(path_file + " : download path " + std::to_string(*board.paths.torn_record) +
                   " cut short, left out");
    }

    EmitDebugLine("EZY_INIT_AP");
    Screen().SetMessie("Reading FILES.EZY");
    const std::string areas_file = config.BbsDir + std::string(FilesEzyRecord::kFileName);
    const auto read_areas = MustRead(areas_file);
    if (!read_areas.ok()) return read_areas.error();
    const std::string& area_bytes = *read_areas;
    const std::size_t whole = area_bytes.size() / FilesEzyRecord::kSize;
    const std::size_t used = std::min<std::size_t>(whole, board.max_areas);
    for (std::size_t i = 0; i < used; ++i) {
        board.areas.push_back(
            *FilesEzyRecord::Decode(AsBytes(area_bytes).subspan(i * FilesEzyRecord::kSize, FilesEzyRecord::kSize)));
    }
    if (area_bytes.size() % FilesEzyRecord::kSize != 0 && whole < board.max_areas) {
        TellDamage(areas_file + " : area " + std::to_string(whole + 1) + " cut short, area not checked");
    }
    return board;
}

std::string AreaDirOf(const EzyBoard& board, std::size_t area) {
    if (area == 0 || area > board.areas.size()) return {};
    const auto path = board.paths.path(board.areas[area - 1].DownloadPath);
    if (!path || path->empty()) return {};
    return AddBackslash(*path).substr(0, kMaxArcDir);
}

std::string IndexPath(const EzyBoard& board) { return board.index_dir + "\\" + std::string(FfidxRecord::kFileName); }

bool IndexUsable(EzyBoard& board, const std::string& path, std::size_t size) {
    if (size % FfidxRecord::kSize == 0) return true;
    if (!board.index_damage_told) TellDamage(path + " : " + Torn(size, FfidxRecord::kSize) + ", not used");
    board.index_damage_told = true;
    return false;
}

// Hands the first `records` records of the open index to the table, read
// in blocks from the start; false when the file could not be read. A file
// cut meanwhile ends the pass where it ends.
bool ScanIndex(DosFile& file, std::size_t records, FfidxTable& table) {
    constexpr std::size_t kBlockRecords = 4096;
    std::vector<std::uint8_t> block(kBlockRecords * FfidxRecord::kSize);
    if (!file.seek(0)) return false;
    for (std::size_t first = 0; first < records;) {
        const std::size_t want = std::min(kBlockRecords, records - first) * FfidxRecord::kSize;
        const auto got = file.read(std::span(block).first(want));
        if (!got) return false;
        table.scan(std::span(block).first(*got), first);
        if (*got < want) break;
        first += *got / FfidxRecord::kSize;
    }
    return true;
}

// Record `at` of the open index when it is a valid entry whose key is key.
std::optional<FfidxRecord> IndexRecordWithKey(DosFile& file, std::size_t at, const std::string& key) {
    std::array<std::uint8_t, FfidxRecord::kSize> bytes{};
    if (!file.seek(static_cast<std::int64_t>(at * FfidxRecord::kSize))) return std::nullopt;
    const auto got = file.read(bytes);
    if (!got || *got != bytes.size()) return std::nullopt;
    auto record = FfidxRecord::Decode(bytes);
    if (!record || record->Status != 0 || !FfidxKeyMatches(record->Key, key)) return std::nullopt;
    return record;
}

// One pass over FFIDX.EZY, in blocks, finds the records of the area's keys
// and of key. A torn index is not used for the rest of the area; one that
// cannot be opened or read ends the run.
MaybeRunEnd ReadIndexFor(EzyBoard& board, const std::string& key) {
    board.index.reset();
    if (board.index_unusable) return std::nullopt;
    if (std::find(board.index_keys.begin(), board.index_keys.end(), key) == board.index_keys.end()) {
        board.index_keys.push_back(key);
    }
    const std::string path = IndexPath(board);
    auto file = OpenWithRetry(path, OpenMode::ReadOnly);
    if (!file) return EzyOpenFailed(file.error(), path);
    const auto size = file->size();
    if (!size) return EzyOpenFailed(size.error(), path);
    if (!IndexUsable(board, path, *size)) {
        board.index_unusable = true;
        return std::nullopt;
    }
    FfidxTable table(board.index_keys);
    if (!ScanIndex(*file, *size / FfidxRecord::kSize, table)) return EzyOpenFailed(DosError::ReadFault, path);
    board.index.emplace(std::move(table));
    return std::nullopt;
}

// Looks the archive up in FFIDX.EZY; when found, the upload's dir becomes the
// directory of the area the index names.
MaybeRunEnd EZY_GETNEWDIR(EzyBoard& board) {
    EmitDebugLine("EZY_GETNEWDIR");
    RunState& run = Checker().run;
    const std::string key = FfidxKey(run.upload.name, run.upload.ext);
    if (!board.index || !board.index->knows(key)) {
        if (auto end = ReadIndexFor(board, key)) return end;
    }
    if (!board.index) return std::nullopt;
    const auto found = board.index->find(key);
    if (!found) return std::nullopt;
    const std::string dir = AreaDirOf(board, found->area);
    if (!dir.empty()) run.upload.dir = dir;
    return std::nullopt;
}

// The archive's index key gets its new extension, in place. An index that
// cannot be opened ends the run.
MaybeRunEnd EZY_UPD_FIDX(EzyBoard& board, const std::string& old_ext) {
    EmitDebugLine("EZY_UPD_FIDX");
    RunState& run = Checker().run;
    Screen().SetAction(action::kFileBase);
    const std::string key = FfidxKey(run.upload.name, old_ext);
    const std::string path = IndexPath(board);
    auto file = OpenWithRetry(path, OpenMode::ReadWrite);
    if (!file) return EzyOpenFailed(file.error(), path);
    const auto not_read = [&] {
        TellDamage(path + " could not be read: " + run.upload.name + old_ext + " not renamed in it");
        return std::nullopt;
    };
    const auto size = file->size();
    if (!size) return not_read();
    if (!IndexUsable(board, path, *size)) return std::nullopt;
    const std::size_t records = *size / FfidxRecord::kSize;
    // The record where the area's table puts the key, while it still holds
    // it; otherwise the first that does, looked for in one pass, which also
    // renews the area's table, so that the area's next conversions find
    // their records at once.
    std::optional<FfidxTable::Hit> found;
    if (board.index && board.index->knows(key)) found = board.index->find(key);
    auto record = found && found->record < records ? IndexRecordWithKey(*file, found->record, key) : std::nullopt;
    if (!record) {
        std::vector<std::string> keys = board.index_keys;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
        FfidxTable table(keys);
        if (!ScanIndex(*file, records, table)) return not_read();
        found = table.find(key);
        board.index.emplace(std::move(table));
        if (!found) {
            EmitDebugLine("EZY_UPD_FIDX : " + key + " not in the index");
            return std::nullopt;
        }
        record = IndexRecordWithKey(*file, found->record, key);
        if (!record) return not_read();
    }
    SetFfidxExtension(record->Key, run.upload.ext);
    if (!WriteInPlace(*file, static_cast<std::uint32_t>(found->record * FfidxRecord::kSize), record->Encode())) {
        TellDamage(path + " could not be written: " + run.upload.name + old_ext + " not renamed in it");
        board.index.reset();
        return std::nullopt;
    }
    // The area's further lookups see the new key.
    if (board.index) board.index->rekey({found->record, record->Area}, key, FfidxKey(run.upload.name, run.upload.ext));
    return std::nullopt;
}

// The conversion packer follows the area's archiver; an archiver this
// program does not know keeps the packer of the area before.
void SelectConversion(std::uint8_t archiver) {
    ConfigState& config = Checker().config;
    if (archiver == 0) {
        config.cfg.CvtPackIndex = 0;
    } else if (archiver <= FilesEzyRecord::kArchiverExtensions.size()) {
        const int row = FindPacker(config.packers, FilesEzyRecord::kArchiverExtensions[archiver - 1]);
        config.cfg.CvtPackIndex = static_cast<std::uint8_t>(std::max(row, 0));
    }
    const std::size_t index = config.cfg.CvtPackIndex < PackerTable::kRows ? config.cfg.CvtPackIndex : 0;
    config.CvtPack = config.packers.rows[index];
}

// Writes the checked archive's record back at its place, but only while the
// list still holds there the record as it was read: a list Ezycom changed
// meanwhile keeps its change.
bool WriteListRecord(const std::string& list_path, std::size_t k, const EzyListRecord& as_read,
                     const EzyListRecord& updated) {
    auto file = OpenWithRetry(list_path, OpenMode::ReadWrite);
    if (!file) return false;
    const auto offset = static_cast<std::uint32_t>(k * EzyListRecord::kSize);
    std::array<std::uint8_t, EzyListRecord::kSize> now{};
    if (!file->seek(offset)) return false;
    auto got = file->read(now);
    if (!got || *got != now.size()) return false;
    const auto current = EzyListRecord::Decode(now);
    if (!current || current->FileName != as_read.FileName || (current->Flags & EzyListRecord::kChecked)) return false;
    return WriteInPlace(*file, offset, updated.Encode()).ok();
}

// Whether record k of the list still is the record as read, unchecked.
bool RecordUnchecked(const std::string& list_path, std::size_t k, const EzyListRecord& as_read) {
    const auto list = ReadBoardFile(list_path);
    if (!list || list->size() < (k + 1) * EzyListRecord::kSize) return false;
    const auto now = EzyListRecord::Decode(AsBytes(*list).subspan(k * EzyListRecord::kSize, EzyListRecord::kSize));
    return now && now->FileName == as_read.FileName && !(now->Flags & EzyListRecord::kChecked);
}

// The archive's record after its check: the check mark, its name and size
// now, and a generated description.
EzyListRecord CheckedRecord(const EzyListRecord& as_read) {
    const RunState& run = Checker().run;
    EzyListRecord record = as_read;
    record.Flags |= EzyListRecord::kChecked;
    record.FileName = run.upload.name + run.upload.ext;
    record.Size = FileSizeOf(run.upload.dir + run.upload.name + run.upload.ext);
    if (!run.upload.pic_desc.empty()) {
        const bool picture = run.upload.ext == ".GIF" || run.upload.ext == ".PCX";
        record.Description = picture ? run.upload.pic_desc + " " + as_read.Description.str() : run.upload.pic_desc;
    }
    return record;
}

// One selected area's list; the run's end when it ends there.
MaybeRunEnd ScanArea(EzyBoard& board, std::size_t area) {
    RunState& run = Checker().run;
    const FilesEzyRecord& record = board.areas[area - 1];
    const std::string name = record.AreaName.str();
    const std::string area_dir = AreaDirOf(board, area);
    SelectConversion(record.Archiver);
    board.index.reset();
    board.index_unusable = false;
    board.index_keys.clear();

    const std::string list_name = EzyListName(static_cast<unsigned>(area));
    const std::string list_path = board.base_dir + "\\" + list_name;
    auto list = ReadBoardFile(list_path);
    if (!list) {
        const std::uint16_t code = code_of(list.error());
        Screen().SetMessie("Error(" + std::to_string(code) + ") opening " + list_name);
        switch (list.error()) {
            case DosError::FileNotFound: LogLine("! " + list_path + " not found. "); break;
            case DosError::PathNotFound: LogLine("! " + list_path + " not valid."); break;
            case DosError::AccessDenied:
                LogLine("! Access denied : " + list_path);
                g_incomplete = true;
                break;
            default:
                LogLine("! Error(" + std::to_string(code) + ") opening " + list_path);
                g_incomplete = true;
                break;
        }
        return std::nullopt;
    }
    if (list->size() % EzyListRecord::kSize != 0) {
        LogLine("\xFE " + name);
        TellDamage(list_path + " : " + Torn(list->size(), EzyListRecord::kSize) + ", area " + std::to_string(area) +
                   " not checked");
        return std::nullopt;
    }
    const std::size_t count = list->size() / EzyListRecord::kSize;
    for (std::size_t k = 0; k < count; ++k) {
        const auto entry = *EzyListRecord::Decode(AsBytes(*list).subspan(k * EzyListRecord::kSize, EzyListRecord::kSize));
        if (entry.Flags & (EzyListRecord::kChecked | EzyListRecord::kNotToCheck)) continue;
        const EzyFileName file = SplitEzyFileName(entry.FileName.view());
        board.index_keys.push_back(FfidxKey(file.name, file.ext));
    }
    bool logged = false;
    const auto log_area = [&] {
        if (!logged) LogLine("\xFE " + name);
        logged = true;
    };
    if (!area_dir.empty()) RemoveLeftClaims(area_dir);
    for (std::size_t k = 0; k < count; ++k) {
        const auto entry = *EzyListRecord::Decode(AsBytes(*list).subspan(k * EzyListRecord::kSize, EzyListRecord::kSize));
        if (entry.Flags & (EzyListRecord::kChecked | EzyListRecord::kNotToCheck)) continue;
        const EzyFileName file = SplitEzyFileName(entry.FileName.view());
        if (!IsPlainFileName(file.name, file.ext)) {
            EmitDebugLine("DO_EZY : not a file name: " + entry.FileName.str());
            continue;
        }
        run.upload.name = file.name;
        run.upload.ext = file.ext;
        Screen().ShowDiskLabel(run.upload.name, run.upload.ext, ShownArchiveOf(run));
        const std::string old_ext = run.upload.ext;
        if (EscPressed()) return RunEnd::cancelled(false);
        run.upload.dir = area_dir;
        if (area_dir.empty() || !FileExists(run.upload.dir + run.upload.name + run.upload.ext)) {
            run.upload.dir.clear();
            if (auto end = EZY_GETNEWDIR(board)) return end;
            if (run.upload.dir.empty()) run.upload.dir = area_dir;
        }
        const std::string path = run.upload.dir + run.upload.name + run.upload.ext;
        log_area();
        if (run.upload.dir.empty() || !FileExists(path)) {  // never a name relative to the work directory
            Screen().SetMessie("File not found");
            LogFileHead(run.upload.name + run.upload.ext, "");
            LogLine(".........not found !");
            continue;
        }
        // The record read again once the upload is held: another node may
        // have checked it meanwhile.
        const HeldUpload held([&] { return RecordUnchecked(list_path, k, entry); }, HeldUpload::Dat::NotUsed);
        if (held.state() == HeldUpload::State::Cancelled) return RunEnd::cancelled(false);
        if (held.state() != HeldUpload::State::Take) {
            if (held.state() == HeldUpload::State::Failed) g_incomplete = true;
            continue;  // another node marks the record it holds
        }
        run.upload.base_desc.fill({});
        run.upload.pic_desc.clear();
        run.upload.base_desc[0] = entry.Description.str();
        Screen().ShowStatusLine(run.upload.base_desc[0]);
        const std::string shown = ShownPath(path);
        if (auto end = NormalCvt(Checker().run.upload, path)) return end;
        ReportArchiveResult(shown, Checker().run.upload);
        // An upload that could not be checked keeps its record unmarked: the
        // next run tries it again.
        if (UploadNotChecked()) continue;
        if (run.upload.ext != old_ext) LogConverted();
        Screen().SetAction(action::kFileBase);
        if (!WriteListRecord(list_path, k, entry, CheckedRecord(entry))) {
            TellDamage(list_path + " : record " + std::to_string(k + 1) + " (" + entry.FileName.str() +
                       ") changed or could not be written, not updated");
            EndStageAfterEntry();
            continue;
        }
        // An index that cannot be opened ends the run before the stage:
        // the next run finishes the entry.
        if (run.upload.ext != old_ext) {
            if (auto end = EZY_UPD_FIDX(board, old_ext)) return end;
        }
        EndStageAfterEntry();
    }
    return std::nullopt;
}

}  // namespace

bool EzyFinishLeftEntry() {
    RunState& run = Checker().run;
    const std::string dir = run.upload.dir;
    const std::string old_name = UpperCase(run.upload.name + run.upload.old_ext);
    // The writer is called from the recovery of a run's left work, which
    // has no end of the run to hand back: a board the run cannot go on with
    // ends it here.
    auto init = INIT_EZY();
    if (!init.ok()) end_the_run(init.error());
    EzyBoard& board = *init;
    const bool incomplete_before = g_incomplete;
    // The area whose download path is the upload's directory first; then any
    // area, for an upload its area's list names in another directory.
    for (const bool own_dir : {true, false}) {
        for (std::size_t area = 1; area <= board.areas.size(); ++area) {
            if (own_dir && AreaDirOf(board, area) != UpperCase(dir)) continue;
            const std::string list_path = board.base_dir + "\\" + EzyListName(static_cast<unsigned>(area));
            const auto list = ReadBoardFile(list_path);
            if (!list || list->size() % EzyListRecord::kSize != 0) continue;
            for (std::size_t k = 0; k < list->size() / EzyListRecord::kSize; ++k) {
                const auto entry =
                    *EzyListRecord::Decode(AsBytes(*list).subspan(k * EzyListRecord::kSize, EzyListRecord::kSize));
                if (entry.Flags & (EzyListRecord::kChecked | EzyListRecord::kNotToCheck)) continue;
                const EzyFileName file = SplitEzyFileName(entry.FileName.view());
                if (UpperCase(file.name + file.ext) != old_name) continue;
                run.upload.dir = dir;
                if (!WriteListRecord(list_path, k, entry, CheckedRecord(entry))) {
                    TellDamage(list_path + " : record " + std::to_string(k + 1) + " (" + entry.FileName.str() +
                               ") changed or could not be written, not updated");
                    return false;
                }
                if (auto end = EZY_UPD_FIDX(board, run.upload.old_ext)) end_the_run(*end);
                return g_incomplete == incomplete_before;
            }
        }
    }
    // No record waits for the upload any more: the run that ended wrote it,
    // and maybe not yet the index.
    if (auto end = EZY_UPD_FIDX(board, run.upload.old_ext)) end_the_run(*end);
    return g_incomplete == incomplete_before;
}

RunEnd DO_EZY() {
    EmitDebugLine("DO_EZY");
    ConfigState& config = Checker().config;
    auto init = INIT_EZY();
    if (!init.ok()) return init.error();
    EzyBoard& board = *init;
    std::size_t served = 0;
    for (std::size_t area = 1; area <= board.areas.size(); ++area) {
        if (EscPressed()) return RunEnd::cancelled(false);
        Screen().SetMessie("searching    ");
        const std::string name = board.areas[area - 1].AreaName.str();
        if (name.empty()) continue;
        if (!config.areas.is_checked(static_cast<int>(area))) {
            Screen().ShowStatusLine("X " + name);
            continue;
        }
        ++served;
        Screen().ShowStatusLine("\xFE " + name);
        if (auto end = ScanArea(board, area)) return *end;
    }
    if (served == 0 && !g_incomplete) {
        TellNoAreaSelected("FILES.EZY");
        g_incomplete = true;
    }
    Screen().show_end_screen(ShownArchiveOf(Checker().run));
    return RunEnd::finished(g_incomplete ? 3 : 0);
}

}  // namespace mrv
