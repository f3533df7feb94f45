#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// One record of a WME 1.00 area list FILEAREA.n: a file name and one
// description line, both NUL-terminated. A record without a file name
// continues the description of the entry above it.
struct WmeListRecord {
    static constexpr std::size_t kSize = 102;

    struct Offset {
        static constexpr std::size_t FileName = 0;
        static constexpr std::size_t Description = 22;
    };
    static constexpr std::size_t kNameWidth = Offset::Description - Offset::FileName;
    static constexpr std::size_t kDescWidth = kSize - Offset::Description;
};
static_assert(WmeListRecord::kNameWidth + WmeListRecord::kDescWidth == WmeListRecord::kSize);

// The width of a description line as this program holds it.
inline constexpr std::size_t kWmeLineWidth = 70;
inline constexpr std::size_t kWmeMaxLines = 20;

// One entry of an area list: the record pos (from 1) with its name and the
// continuation records behind it.
struct WmeEntry {
    std::string file_name;  // as stored
    std::string name;       // base name, upper case, at most 8 characters
    std::string ext;        // extension with its dot, upper case, at most 4
    std::array<std::string, kWmeMaxLines> desc;
    // The record of the next entry, one past the last record, or 0 when
    // there was no record at pos.
    std::int32_t next = 0;
};

// Reads the entry that starts at record pos of the list's bytes (whole
// records only). Line 1 is emptied when it merely repeats the file name, and
// the continuation lines then move up; continuation lines lose their leading
// blanks; lines are cut to kWmeLineWidth, lines past the nineteenth are
// passed over.
WmeEntry ReadWmeEntry(std::span<const std::uint8_t> list, std::int32_t pos);

// The record's file name as stored (its NUL-terminated text).
std::string WmeRecordName(std::span<const std::uint8_t> list, std::int32_t rec_no);

// The record of the entry named file_name: at rec_no when it is still
// there, otherwise the first record of that name (the list was rewritten
// since it was read); 0 when no record has that name.
std::int32_t FindWmeEntry(std::span<const std::uint8_t> list, std::string_view file_name, std::int32_t rec_no);

// The entry at rec_no changed in place: the file name, and the first
// description line when desc is given. Each text is cut so that its NUL stays
// inside its field; the bytes behind the NUL keep their values.
void UpdateWmeRecord(std::span<std::uint8_t> record, std::string_view file_name,
                     const std::optional<std::string>& desc);

// The list with the entry at rec_no rewritten: the new file name, the lines
// as its description (line 1 in the entry's record, each further line in a
// continuation record made from the record before it), the entry's old
// continuation records dropped, all other records as they were. No lines
// keep the entry's old line 1 (and drop its continuation records). Returns
// the new list and the record number of the entry behind the rewritten one.
struct WmeRewrite {
    std::vector<std::uint8_t> list;
    std::int32_t next = 0;
};
WmeRewrite RewriteWmeEntry(std::span<const std::uint8_t> list, std::int32_t rec_no, std::string_view file_name,
                           const std::vector<std::string>& lines);

}  // namespace mrv
