#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace mrv {

class DosFileSystem;

// One file area as the board's own area file lists it. The area number is
// the record's position counting from 1; a record with an empty name is an
// unused position that keeps its number.
struct BoardArea {
    int number = 0;
    std::string name;  // CP437; empty for an unused position
    std::string dir;   // the area's directory as stored, CP437
    bool checked = false;  // the board's own check mark, where its file keeps one (RAFM)
};

// The areas of one area file: one per whole record, up to the last area the
// area table can select (AreaTable::kSlots).
struct BoardAreaFile {
    std::vector<BoardArea> areas;
    // The number the last record would have had when the file ends inside
    // it (a file that is not a whole number of records); it is left out.
    std::optional<int> torn_area;
    // Whole records beyond the area table, not read.
    std::size_t records_beyond_table = 0;
};

// Reads an area file of fixed records of record_size bytes; decode makes the
// area of one record's bytes (it is given exactly record_size bytes). The
// error is the DOS error of the open, or ReadFault when the open file could
// not be read.
using AreaRecordDecoder = BoardArea (*)(std::span<const std::uint8_t> record);
Result<BoardAreaFile> ReadBoardAreaFile(std::string_view dos_path, std::size_t record_size, AreaRecordDecoder decode,
                                        DosFileSystem& fs);

}  // namespace mrv
