/*
 * Loads and writes the ".ARE" area file: a 16-bit little-endian count followed by 4-byte records.
 * ReadAreaFile spreads the records over the table's numbered slots and keeps any beyond the last
 * slot as raw bytes. EncodeAreaFile writes slots and kept bytes back in the same order, and
 * is_checked answers for one area number.
 */
#include "config/area_table.h"

#include <algorithm>
#include <span>
#include <vector>

#include "common/debug_hook.h"
#include "config/packer_table.h"
#include "platform/dos_filesystem.h"

namespace mrv {

// Areas count from 1; an area is checked when its slot holds a record whose first byte is
// non-zero.
bool AreaTable::is_checked(int area) const {
    if (area < 1 || area > static_cast<int>(kSlots)) return false;
    const auto& slot = slots[static_cast<std::size_t>(area - 1)];
    return slot && (*slot)[0] != 0;
}

void ReadAreaFile(AreaTable& table, std::string_view base_name, const PackerTable& packers, DosFileSystem& fs) {
    table = AreaTable{};
    auto file = fs.open(std::string(base_name) + ".ARE", OpenMode::ReadOnly);
    if (!file) {
        // Without a file, every slot holds an all-zero record, so no area is checked, and the
        // count announces all slots.
        table.announced = AreaTable::kSlots;
        for (auto& slot : table.slots) slot = AreaTable::Record{};
        return;
    }
    std::array<std::uint8_t, 2> count{};
    auto got = file->read(count);
    if (!got || *got < count.size()) return;  // not even a count: no area
    // Low byte first: the bytes 05h 01h give 261 areas.
    table.announced = static_cast<std::uint16_t>(count[0] | (count[1] << 8));

    // The records in one read (at most 65535 of 4 bytes); reading stops at
    // the end of the file.
    std::vector<std::uint8_t> records(std::size_t{table.announced} * 4);
    std::size_t filled = 0;
    while (filled < records.size()) {
        got = file->read(std::span<std::uint8_t>(records).subspan(filled));
        if (!got || *got == 0) break;
        filled += *got;
    }
    // A trailing partial record is dropped; held counts whole records only.
    table.held = filled / 4;
    for (std::size_t n = 1; n <= filled / 4; ++n) {
        AreaTable::Record record{};
        std::copy_n(records.begin() + static_cast<std::ptrdiff_t>((n - 1) * 4), 4, record.begin());
        if (n > AreaTable::kSlots) {
            table.beyond_last_slot.append(record.begin(), record.end());
            continue;
        }
        // Byte 3 indexes the packer table; an index out of range, or one naming an inactive row,
        // becomes 0.
        const std::size_t row = record[3];
        if (row >= PackerTable::kRows || !packers.rows[row].active()) record[3] = 0;
        table.slots[n - 1] = record;
    }
    if (!table.beyond_last_slot.empty()) {
        EmitDebugLine("Area-File : " + std::to_string(table.beyond_last_slot.size() / 4) +
                      " areas beyond 1024 not checked");
    }
}

std::string EncodeAreaFile(const AreaTable& table, std::uint16_t count) {
    std::string bytes;
    bytes.reserve(2 + std::size_t{count} * 4);
    bytes.push_back(static_cast<char>(count & 0xFF));
    bytes.push_back(static_cast<char>(count >> 8));
    // Slots without a record, and areas past the kept bytes, are written as four zero bytes, so
    // the output always holds count records.
    for (std::size_t n = 1; n <= count; ++n) {
        AreaTable::Record record{};
        if (n <= AreaTable::kSlots) {
            if (const auto& slot = table.slots[n - 1]) record = *slot;
        } else if (const std::size_t at = (n - AreaTable::kSlots - 1) * 4; at + 4 <= table.beyond_last_slot.size()) {
            std::copy_n(table.beyond_last_slot.begin() + static_cast<std::ptrdiff_t>(at), 4, record.begin());
        }
        bytes.append(record.begin(), record.end());
    }
    return bytes;
}

}  // namespace mrv
