#include "checker/bases/upd_last_file_desc.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/byte_reader.h"
#include "base/dos_path_text.h"
#include "base/string_helpers.h"
#include "checker/bases/area_dir.h"
#include "checker/bases/files_bbs.h"
#include "checker/bases/ra200_file_base.h"
#include "checker/screens/checker_screen.h"
#include "checker/services/not_checked.h"
#include "checker/state/run_state.h"
#include "common/debug_hook.h"
#include "common/files/file_queries.h"
#include "common/files/line_file.h"
#include "common/log/log_file.h"
#include "config/board_files.h"
#include "config/files_ra200.h"
#include "platform/dos_filesystem.h"
#include "platform/host_clock.h"
#include "platform/message_catalog.h"

namespace mrv {

namespace {

constexpr std::size_t kMaxName = 12;
constexpr std::size_t kMaxDescLines = 20;

// The area of the directory last entered, for the whole run.
struct AreaCache {
    std::string dir;  // upper case, trailing backslash
    int area = 0;
};
std::optional<AreaCache> g_area;

// The board's directories are looked for once per run.
enum class Board { NotLooked, Found, Missing };
Board g_board = Board::NotLooked;

bool BoardFound() {
    ConfigState& config = Checker().config;
    if (g_board == Board::NotLooked) {
        const bool found = (!config.BbsDir.empty() && !config.FdbDir.empty()) || FindBbsDir(config, Dos());
        g_board = found && !config.FdbDir.empty() ? Board::Found : Board::Missing;
        if (g_board == Board::Missing) LogLine("! RemoteAccess 2.00 file base not found: no database is updated");
    }
    return g_board == Board::Found;
}

// The area whose directory is the upload's dir: its FILES.RA directory as stored, or
// as the base mode forms it (relative to the board directory).
std::optional<int> FindArea(const std::string& dir) {
    const ConfigState& config = Checker().config;
    const std::string want = UpperCase(dir);
    if (g_area && g_area->dir == want) return g_area->area;
    auto areas = ReadFilesRa200(config.BbsDir + "FILES.RA", Dos());
    if (!areas) {
        Screen().SetMessie(TrNoop("Fand FILES.RA nicht!"));
        LogLine("! Fand FILES.RA nicht... :((");
        EmitDebugLine("RA2 UpdLastFileDesc F.RA nicht da!");
        return std::nullopt;
    }
    for (const Ra200Area& area : areas->areas) {
        if (area.name.empty()) continue;
        const std::string stored = UpperCase(AddBackslash(area.dir));
        EmitDebugLine(stored + " =?= " + want);
        if (stored == want || UpperCase(FormAreaDir(area.dir, config.BbsDir, Dos().current_drive())) == want) {
            g_area = AreaCache{want, area.number};
            Screen().ShowStatusLine(area.name);
            return area.number;
        }
    }
    Screen().SetMessie(TrNoop("Directory nicht in FileBase"));
    EmitDebugLine("Directory nicht in FileBase");
    return std::nullopt;
}

// The description lines of the description file (its header line left
// out), without empty lines and the tag line.
std::optional<std::vector<std::string>> DizLines(const std::string& diz_file) {
    auto diz = LineFile::OpenForRead(diz_file);
    if (!diz) return std::nullopt;
    const std::string tag = Checker().config.cfg.DizTag.str();
    std::vector<std::string> lines;
    if (!diz->eof()) EmitDebugLine(diz->ReadLine().value_or(""));  // the header
    while (!diz->eof() && lines.size() < kMaxDescLines) {
        auto line = diz->ReadLine();
        if (!line) break;
        EmitDebugLine(*line);
        if (line->empty() || *line == tag) continue;
        lines.push_back(std::move(*line));
    }
    return lines;
}

bool Failed(const std::string& path, DosError error) {
    const std::string text = path + " could not be updated (" + std::string(describe(error)) + ")";
    LogLine("  ! " + text);
    MarkNotChecked(text);
    return false;
}

// What the new entry of the file is: name, size and date of the file as it
// stands now.
struct FileFacts {
    std::string name;
    std::uint32_t size = 0;
    std::optional<std::uint32_t> time;
};
FileFacts FactsOf(const std::string& dir, const std::string& name) {
    FileFacts facts{name, 0, std::nullopt};
    if (auto file = Dos().open(dir + name, OpenMode::ReadOnly)) {
        facts.size = file->size().value_or(0);
        if (auto t = file->get_time()) facts.time = *t;
    }
    return facts;
}

std::uint32_t NameCrc(const std::string& name) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    return static_cast<std::uint32_t>(crc);
}

// Whether entry k points at exactly this text.
bool HasText(FdbFiles& files, std::size_t k, const std::string& text) {
    const auto idx = ReadFdbRecord<FdbIdxRecord>(files.idx, k);
    if (!idx || idx->LongDescPtr < 0 || !files.txt.seek(idx->LongDescPtr)) return false;
    std::vector<std::uint8_t> bytes(text.size());
    const auto got = files.txt.read(bytes);
    return got && *got == bytes.size() && std::equal(bytes.begin(), bytes.end(), text.begin(), text.end(),
                                                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// Writes the entry: the text, then header record k, then index record k
// (k == entries: a new entry at the end).
bool UPD_RA200(const Upload& upload, FdbFiles& files, const FdbPaths& paths, std::size_t k, std::size_t entries,
               const std::vector<std::string>& lines, bool ext_chg) {
    EmitDebugLine("UPD_RA200");
    Screen().SetAction(action::kFileBase);
    const ConfigState& config = Checker().config;
    std::optional<std::uint32_t> text_at;
    if (!lines.empty()) {
        const std::string text = EncodeDescription(lines, config.cfg.DizFillSpaces);
        // An entry whose text is this text already keeps it: an entry
        // written by a run that ended before its upload was recorded gets no
        // second copy when the upload is checked again.
        if (k == entries || !HasText(files, k, text)) {
            const auto at = AppendFdbText(files.txt, AsBytes(text));
            if (!at) return Failed(paths.txt, at.error());
            text_at = *at;
        }
    }
    if (!ext_chg && !text_at) return true;
    const std::string cvt_ext = config.CvtPack.Extension.str();
    const FileFacts facts = FactsOf(upload.dir, (upload.name + (ext_chg ? "." + cvt_ext : upload.old_ext)).substr(0, kMaxName));
    const bool append = k == entries;
    const std::uint32_t now = NowPacked();

    EmitDebugLine("UPD_RA200 HDR");
    FdbHdrRecord hdr;
    if (append) {
        Screen().SetMessie("Appending file to filebase");
        hdr.Uploader = "Morvante";
        hdr.Crc32 = NameCrc(facts.name);
        hdr.UploadDate = hdr.FileDate = hdr.LastDl = now;
    } else if (auto read = ReadFdbRecord<FdbHdrRecord>(files.hdr, k)) {
        hdr = *read;
    } else {
        return Failed(paths.hdr, DosError::ReadFault);
    }
    hdr.Name = facts.name;
    // The checked archive as it stands now (converted, or with what the
    // check added): its size and, for an entry already listed, its date.
    if (facts.time) {
        hdr.Size = facts.size;
        if (!append) hdr.FileDate = *facts.time;
    }
    if (text_at) hdr.LongDescPtr = static_cast<std::int32_t>(*text_at);
    EmitDebugLine("aHdr.Name = " + facts.name);
    if (const Status put = WriteFdbRecord(files.hdr, k, hdr.Encode(), append); !put) return Failed(paths.hdr, put.error());

    EmitDebugLine("UPD_RA200 IDX");
    FdbIdxRecord idx;
    if (append) {
        idx.UploadDate = now;
    } else if (auto read = ReadFdbRecord<FdbIdxRecord>(files.idx, k)) {
        idx = *read;
    } else {
        return Failed(paths.idx, DosError::ReadFault);
    }
    idx.Name = facts.name;
    if (text_at) idx.LongDescPtr = static_cast<std::int32_t>(*text_at);
    EmitDebugLine("aIdx.Name = " + facts.name);
    if (const Status put = WriteFdbRecord(files.idx, k, idx.Encode(), append); !put) return Failed(paths.idx, put.error());
    return true;
}

}  // namespace

void SetRa200Area(std::string_view dos_dir, int area) { g_area = AreaCache{UpperCase(dos_dir), area}; }

bool UpdLastFileDesc(const Upload& upload) {
    EmitDebugLine("RA2 UpdLastFileDesc");
    const ConfigState& config = Checker().config;
    const bool ext_chg = ConversionChangesName(upload);
    if (!BoardFound()) return true;
    const auto area = FindArea(upload.dir);
    if (!area) return true;

    const FdbPaths paths = FdbPathsOf(config.FdbDir, *area);
    FdbOpenError failed;
    auto files = OpenFdbFiles(paths, FdbAccess::Update, failed);
    if (!files) {
        if (failed.error == DosError::FileNotFound || failed.error == DosError::PathNotFound) {
            EmitDebugLine("RA2 UpdLastFileDesc: " + failed.path + " nicht da");
            return true;
        }
        return Failed(failed.path, failed.error);
    }
    // The files are held from here to the end of the update.
    const auto idx_size = files->idx.size();
    const auto hdr_size = files->hdr.size();
    const auto txt_size = files->txt.size();
    if (!idx_size || !hdr_size || !txt_size) return Failed(paths.idx, DosError::ReadFault);
    const FdbLayout layout = JudgeFdbLayout(*idx_size, *hdr_size);
    if (!layout.damage.empty()) {
        const std::string text = "FDB" + std::to_string(*area) + " of " + upload.dir + " is damaged (" +
                                 layout.damage + "): not changed";
        Screen().SetMessie(text);
        LogLine("  ! " + text);
        MarkNotChecked(text);
        return false;
    }
    // A run that ended between this entry's update and the end of its work
    // left it under the new name already: it is the entry, not a new one.
    std::vector<std::string> keys = {UpperCase(upload.name + upload.old_ext)};
    if (ext_chg) keys.push_back(UpperCase(upload.name + "." + config.CvtPack.Extension.str()));
    const auto searched = FindFdbName(files->idx, layout.entries, keys);
    if (!searched) return Failed(paths.idx, DosError::ReadFault);
    const std::optional<std::size_t> found = *searched;
    EmitDebugLine("RA2 UpdLastFileDesc RecNr: " + std::to_string(found ? *found + 1 : layout.entries));

    const std::string diz_file = DizWorkFile();
    const bool is_diz = FileExists(diz_file);
    if (found && !is_diz && !ext_chg) return true;  // nothing changes
    const std::size_t k = found ? *found : layout.entries;
    bool has_text = false;
    if (found) {
        if (auto idx = ReadFdbRecord<FdbIdxRecord>(files->idx, k)) {
            has_text = idx->LongDescPtr >= 0 && static_cast<std::uint32_t>(idx->LongDescPtr) < *txt_size;
        }
    }
    std::vector<std::string> lines;
    if (is_diz) lines = DizLines(diz_file).value_or(std::vector<std::string>{});
    // An entry keeps a description: its own, or a dummy when it has none and
    // the archive brought none (a description file of its header only
    // counts as none).
    const bool dummy = lines.empty() && !has_text;
    if (dummy) {
        EmitDebugLine("Creating DummyDiz");
        std::string text = upload.pic_desc;
        if (text.empty()) text = config.cfg.DummyDescription.str();
        if (text.empty()) text = " ";
        lines = {text};
    }
    const bool written = UPD_RA200(upload, *files, paths, k, layout.entries, lines, ext_chg);
    if (written && is_diz && !config.cfg.RenewFilesBbsRa2) (void)Dos().remove_file(diz_file);
    return written;
}

}  // namespace mrv
