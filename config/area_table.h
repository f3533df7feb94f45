#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mrv {

struct PackerTable;
class DosFileSystem;

// Which areas of the board's area list are checked in base mode, from the
// area file <configuration base name>.ARE: a 16-bit count, then 4 bytes per
// area (byte 0 non-zero = checked; byte 3 a packer row or 0).
struct AreaTable {
    static constexpr std::size_t kSlots = 1024;
    using Record = std::array<std::uint8_t, 4>;

    // Slot n - 1 holds area n.
    std::array<std::optional<Record>, kSlots> slots{};
    // The count the file announced, and the records it held beyond area
    // 1024, kept as read so that an editor writing the file back loses
    // nothing; the checker never checks those areas.
    std::uint16_t announced = 0;
    std::string beyond_last_slot;
    // The whole records the file held (beyond area 1024 included); 0 without
    // a file.
    std::size_t held = 0;

    bool is_checked(int area) const;
};

// Empties the table and reads base_name + ".ARE". Without the file, every
// slot holds a zero record (no area checked). Reading stops at the end of the
// file; a record cut short there is left out. Byte 3 of a record that names
// no packer row with an extension is set to 0.
void ReadAreaFile(AreaTable& table, std::string_view base_name, const PackerTable& packers, DosFileSystem& fs);

// The area file as the editor writes it: count as a 16-bit word, then the
// records of areas 1 to count (four zero bytes for an area without a
// record; areas beyond 1024 as they were read).
std::string EncodeAreaFile(const AreaTable& table, std::uint16_t count);

}  // namespace mrv
