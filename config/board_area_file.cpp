/*
 * Reads a file of fixed-size records into numbered areas. The file size caps the wanted records at
 * the area table's 1024 slots. Repeated reads fill one buffer, and the caller's decoder turns each
 * whole record into an area numbered by its position.
 */
#include "config/board_area_file.h"

#include "config/area_table.h"
#include "platform/dos_filesystem.h"

namespace mrv {

Result<BoardAreaFile> ReadBoardAreaFile(std::string_view dos_path, std::size_t record_size, AreaRecordDecoder decode,
                                        DosFileSystem& fs) {
    auto file = fs.open(dos_path, OpenMode::ReadOnly);
    if (!file) return file.error();
    auto size = file->size();
    if (!size) return DosError::ReadFault;

    BoardAreaFile out;
    // Example with 100-byte records in a 1050-byte file: whole is 10, wanted is 10, no records lie
    // beyond the table, and the 50 spare bytes make area 11 torn.
    const std::size_t whole = *size / record_size;
    const std::size_t wanted = std::min(whole, AreaTable::kSlots);
    out.records_beyond_table = whole - wanted;
    if (*size % record_size != 0 && whole < AreaTable::kSlots) out.torn_area = static_cast<int>(whole) + 1;

    // At most 1024 records: the whole list in one read.
    std::vector<std::uint8_t> bytes(wanted * record_size);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        auto got = file->read(std::span<std::uint8_t>(bytes).subspan(filled));
        if (!got) return DosError::ReadFault;
        if (*got == 0) break;  // cut short while we read: what is there counts
        filled += *got;
    }
    const std::size_t records = filled / record_size;
    if (records < wanted && !out.torn_area) out.torn_area = static_cast<int>(records) + 1;
    out.areas.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        BoardArea area = decode(std::span<const std::uint8_t>(bytes).subspan(i * record_size, record_size));
        // The position number set here replaces any number the decoder put in the area.
        area.number = static_cast<int>(i) + 1;
        out.areas.push_back(std::move(area));
    }
    return out;
}

}  // namespace mrv
