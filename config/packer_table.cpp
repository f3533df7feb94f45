#include "config/packer_table.h"

#include <cstdint>
#include <vector>

#include "common/debug_hook.h"
#include "config/config_messages.h"
#include "platform/dos_filesystem.h"
#include "platform/program_lookup.h"

namespace mrv {

namespace {

struct DefaultRow {
    const char* ext;
    const char* pack;
    const char* unpack;
    const char* unpack_params;
    const char* unpack_dir_params;
    const char* pack_params;
    const char* pack_dir_params;
    const char* test;
    const char* del;
    const char* comment;
    const char* comment_prefix;
    char list_char;
    std::array<std::uint8_t, 8> pack_id;
    std::uint8_t sfx_mode;
    const char* env_level_params;
    std::uint16_t disk_full, mem_low, secured, not_found;
};

// The ARJ signature of the built-in row, as the tables have always stored
// it: the header id and a first header of 30 bytes (1Eh). Later arj
// versions, the Linux one among them, write longer first headers, so a row
// with this signature is matched on the header id alone (MatchSignature).
constexpr std::array<std::uint8_t, 8> kDosArjId{0x60, 0xEA, 0x00, 0x00, 0x1E, 0x00, 0x01, 0x00};
constexpr std::array<std::uint8_t, 8> kArjId{0x60, 0xEA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The nine packers the checker knows out of the box (rows 1 to 9).
const DefaultRow kDefaultRows[] = {
    {"ARJ", "ARJ.EXE", "ARJ.EXE", "E -yi", "X -yi", "A -eyi -js", "A -ryi -js", "T -yi", "D -yi", "C -yi", "-Z", '!',
     kDosArjId, 2, "-he", 5, 8, 4, 0},
    {"ZIP", "PKZIP.EXE", "PKUNZIP.EXE", "", "-d", "", "-rp", "-T", "-D", "-Z", "<", '@',
     {0x50, 0x4B, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, "", 50, 0, 0, 0},
    {"LZH", "LHA.EXE", "LHA.EXE", "E", "X", "A", "A -rx", "T", "D", "", "", '@',
     {0x00, 0x00, 0x2D, 0x6C, 0x68, 0x00, 0x2D, 0x00}, 2, "", 1, 0, 0, 1},
    {"PAK", "PAK.EXE", "PAK.EXE", "E", "E", "A /WA", "A /I", "T", "D", "", "", '@',
     {0x1A, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 2, "", 7, 0, 0, 0},
    {"ARC", "PKARC.COM", "PKXARC.COM", "/r", "/r", "a", "a", "/t", "d", "", "", 0,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 2, "", 2, 0, 0, 0},
    {"ZOO", "ZOO.EXE", "ZOO.EXE", "-E", "-E", "-A", "-A", "-T", "-D", "", "", 0,
     {0x5A, 0x4F, 0x4F, 0x20, 0x00, 0x00, 0x00, 0x00}, 2, "", 100, 0, 0, 0},
    {"SQZ", "SQZ.EXE", "SQZ.EXE", "E", "X", "A /p3", "A /s", "T", "D", "C", "", '@',
     {0x48, 0x4C, 0x53, 0x51, 0x5A, 0x00, 0x00, 0x03}, 2, "", 4, 0, 0, 0},
    {"HPK", "HPACKA.EXE", "HPACKA.EXE", "X -S", "X -S", "A -S", "A -RPS", "T", "D -S", "", "", 0,
     {0x48, 0x50, 0x41, 0x4B, 0x00, 0x00, 0x00, 0x00}, 2, "", 3, 0, 0, 0},
    {"ICE", "ICE.EXE", "ICE.EXE", "E", "E", "A", "A", "T", "D", "", "", 0,
     {0x00, 0x00, 0x2D, 0x6C, 0x68, 0x31, 0x2D, 0x00}, 2, "", 1, 0, 0, 0},
};

PackerEntry RowFrom(const DefaultRow& d) {
    PackerEntry e;
    e.Extension = d.ext;
    e.PackProgram = d.pack;
    e.UnpackProgram = d.unpack;
    e.UnpackParams = d.unpack_params;
    e.UnpackDirParams = d.unpack_dir_params;
    e.PackParams = d.pack_params;
    e.PackDirParams = d.pack_dir_params;
    e.TestParams = d.test;
    e.DeleteParams = d.del;
    e.CommentParams = d.comment;
    e.CommentFilePrefix = d.comment_prefix;
    e.ListChar = static_cast<std::uint8_t>(d.list_char);
    e.PackId.assign(std::string_view(reinterpret_cast<const char*>(d.pack_id.data()), d.pack_id.size()));
    e.SfxMode = d.sfx_mode;
    e.EnvLevelParams = d.env_level_params;
    e.LevelDiskFull = d.disk_full;
    e.LevelMemLow = d.mem_low;
    e.LevelSecured = d.secured;
    e.LevelNotFound = d.not_found;
    return e;
}

// The program search result for a packer field; empty when not found or when
// the full path would not fit the 79 characters of the field.
std::string Completed(DosFileSystem& fs, std::string_view name, std::string_view search_path) {
    if (name.empty()) return {};
    auto found = FindProgram(fs, name, search_path);
    if (!found || found->size() > 79) return {};
    return *found;
}

}  // namespace

PackerTable BuildDefaultPackers() {
    PackerTable table;
    for (std::size_t i = 0; i < std::size(kDefaultRows); ++i) table.rows[i + 1] = RowFrom(kDefaultRows[i]);
    // Every configurable row carries eight signature bytes, wildcards or not.
    for (std::size_t row = 1; row < PackerTable::kRows; ++row) {
        std::array<std::uint8_t, 9> id{};
        auto raw = table.rows[row].PackId.raw();
        std::copy(raw.begin(), raw.end(), id.begin());
        id[0] = 8;
        table.rows[row].PackId.set_raw(id);
    }
    return table;
}

bool ReadPackers(PackerTable& table, std::string_view home_dir, DosFileSystem& fs) {
    table = BuildDefaultPackers();
    auto file = fs.open(std::string(home_dir) + "MORVANTE.PKI", OpenMode::ReadOnly);
    if (!file) return true;  // no table of the sysop's: the defaults
    std::array<std::uint8_t, PackerEntry::kSize> record;
    for (std::size_t row = 1; row <= PackerTable::kStoredRows; ++row) {
        auto got = file->read(record);
        if (got && *got == 0) break;  // the end of the file
        if (!got || *got < record.size()) {
            Messages().print("! Error while reading MORVANTE.PKI. Delete it!");
            Messages().bell();
            return false;
        }
        table.rows[row] = *PackerEntry::Decode(record);
    }
    return true;
}

std::string EncodePackerFile(const PackerTable& table) {
    std::string out;
    out.reserve(PackerTable::kStoredRows * PackerEntry::kSize);
    for (std::size_t row = 1; row <= PackerTable::kStoredRows; ++row) {
        const auto bytes = table.rows[row].Encode();
        out.append(bytes.begin(), bytes.end());
    }
    return out;
}

PackerEntry INSTALLPACK(PackerTable& table, std::size_t cvt_index, std::string_view search_path, DosFileSystem& fs) {
    EmitDebugLine("INSTALLPACK");
    for (std::size_t row = 1; row < PackerTable::kRows; ++row) {
        PackerEntry& e = table.rows[row];
        e.PackProgram = Completed(fs, e.PackProgram.view(), search_path);
        e.UnpackProgram = Completed(fs, e.UnpackProgram.view(), search_path);
    }
    // An index beyond the table (a damaged record) means no conversion.
    const PackerEntry cvt = cvt_index < PackerTable::kRows ? table.rows[cvt_index] : table.rows[0];
    EmitDebugLine("CVTPACK : " + cvt.Extension.str());
    return cvt;
}

std::array<std::uint8_t, 8> MatchSignature(const PackerEntry& row) {
    std::array<std::uint8_t, 8> id{};
    const auto raw = row.PackId.raw();
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = raw[i + 1];
    return id == kDosArjId ? kArjId : id;
}

int FindPacker(const PackerTable& table, std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    if (extension.empty()) return 0;
    for (std::size_t row = 1; row < PackerTable::kRows; ++row) {
        if (table.rows[row].Extension.view() == extension) return static_cast<int>(row);
    }
    return 0;
}

}  // namespace mrv
