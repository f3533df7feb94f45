#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/packer_entry.h"

namespace mrv {

class DosFileSystem;

// Rows 0..20; row 0 stays empty and stands for "no packer".
struct PackerTable {
    static constexpr std::size_t kRows = 21;
    static constexpr std::size_t kStoredRows = 20;  // rows 1..20 in MORVANTE.PKI
    std::array<PackerEntry, kRows> rows{};
};

// Zero rows, the built-in rows 1 to 9, and the signature length 8 in rows
// 1 to 20 (eight wildcards where a row has no signature).
PackerTable BuildDefaultPackers();

// The defaults overlaid with home_dir + "MORVANTE.PKI": its records replace
// rows 1, 2, 3 ... in order, at most 20; a missing file keeps the defaults.
// A record cut short fails the whole read with a message and a bell; the
// table is then left as read so far and the result is false.
bool ReadPackers(PackerTable& table, std::string_view home_dir, DosFileSystem& fs);

// MORVANTE.PKI as the editor writes it: rows 1 to 20.
std::string EncodePackerFile(const PackerTable& table);

// Completes PackProgram and UnpackProgram of rows 1 to 20 through the program
// search (current directory, then search_path); a name not found, or whose
// full path does not fit the field, becomes empty. Returns the conversion
// packer: a copy of row cvt_index (row 0 when the index is out of range).
PackerEntry INSTALLPACK(PackerTable& table, std::size_t cvt_index, std::string_view search_path,
                        DosFileSystem& fs);

// The eight signature bytes a row is matched with (0 = any byte): its
// PackId, except that the ARJ signature of earlier tables (60 EA .. .. 1E ..
// 01 ..: a first header of 30 bytes, as the DOS arj wrote it) counts as the
// built-in one, which accepts the longer headers of later arj versions too.
// A stored table stays as it is.
std::array<std::uint8_t, 8> MatchSignature(const PackerEntry& row);

// The first row 1..20 whose extension equals the text (a leading dot
// removed), exactly and case-sensitively; 0 when none.
int FindPacker(const PackerTable& table, std::string_view extension);

}  // namespace mrv
