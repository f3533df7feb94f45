#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/short_str.h"
#include "config/board_area_file.h"

namespace mrv {

// One record of RAFMAREA.DAT, the file-area set-up of RAFM 1.20: one per
// file area in area order. Only the area name and the flag byte are used;
// bit value 2 of the flags marks an area RAFM itself checks.
struct RafmAreaRecord {
    static constexpr std::size_t kSize = 163;
    static constexpr std::string_view kFileName = "RAFMAREA.DAT";
    static constexpr std::uint8_t kCheckedFlag = 2;

    struct Offset {
        static constexpr std::size_t AreaName = 0;
        static constexpr std::size_t Middle = 31;
        static constexpr std::size_t Flags = 161;
        static constexpr std::size_t Last = 162;
    };
    static constexpr std::size_t kMiddleSize = Offset::Flags - Offset::Middle;

    ShortStr<30> AreaName;
    std::array<std::uint8_t, kMiddleSize> middle{};
    std::uint8_t Flags = 0;
    std::uint8_t last = 0;

    // Nothing unless the bytes are exactly one record.
    static std::optional<RafmAreaRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const RafmAreaRecord&, const RafmAreaRecord&) = default;
};

static_assert(RafmAreaRecord::Offset::Middle == RafmAreaRecord::Offset::AreaName + ShortStr<30>::kFieldSize);
static_assert(RafmAreaRecord::Offset::Last + 1 == RafmAreaRecord::kSize);

// The areas of a RAFMAREA.DAT (a DOS path), read as described for
// ReadBoardAreaFile; an area's `checked` is RAFM's own mark.
Result<BoardAreaFile> ReadRafmAreaDat(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
