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

// One record of FLSEARCH.BBS, the file-area list of SuperBBS 1.16 boards
// (one FILES.BBS per area). Only the area name and the download directory
// are used; the other bytes are kept as they are.
struct FlSearchRecord {
    static constexpr std::size_t kSize = 253;
    static constexpr std::string_view kFileName = "FLSEARCH.BBS";

    struct Offset {
        static constexpr std::size_t AreaName = 0;
        static constexpr std::size_t DownloadPath = 61;
        static constexpr std::size_t Rest = 129;
    };
    static constexpr std::size_t kRestSize = kSize - Offset::Rest;

    ShortStr<60> AreaName;
    ShortStr<67> DownloadPath;  // at most 67 characters are taken
    std::array<std::uint8_t, kRestSize> rest{};

    // Nothing unless the bytes are exactly one record.
    static std::optional<FlSearchRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const FlSearchRecord&, const FlSearchRecord&) = default;
};

static_assert(FlSearchRecord::Offset::DownloadPath == FlSearchRecord::Offset::AreaName + ShortStr<60>::kFieldSize);
static_assert(FlSearchRecord::Offset::Rest == FlSearchRecord::Offset::DownloadPath + ShortStr<67>::kFieldSize);
static_assert(FlSearchRecord::Offset::Rest + FlSearchRecord::kRestSize == FlSearchRecord::kSize);

// The areas of a FLSEARCH.BBS (a DOS path), read as described for
// ReadBoardAreaFile.
Result<BoardAreaFile> ReadFlSearchBbs(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
