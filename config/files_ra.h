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

// One record of FILES.RA as RemoteAccess 1.11 writes it: one per file area,
// each described by a FILES.BBS in its directory. Only the area name and the
// directory are used; the other bytes are kept as they are.
struct FilesRaRecord {
    static constexpr std::size_t kSize = 126;
    static constexpr std::string_view kFileName = "FILES.RA";

    struct Offset {
        static constexpr std::size_t AreaName = 0;
        static constexpr std::size_t FilePath = 32;
        static constexpr std::size_t Rest = 100;
    };
    static constexpr std::size_t kRestSize = kSize - Offset::Rest;

    ShortStr<31> AreaName;  // its length byte and at most 31 characters
    ShortStr<67> FilePath;  // at most 67 characters are taken
    std::array<std::uint8_t, kRestSize> rest{};

    // Nothing unless the bytes are exactly one record.
    static std::optional<FilesRaRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const FilesRaRecord&, const FilesRaRecord&) = default;
};

static_assert(FilesRaRecord::Offset::FilePath == FilesRaRecord::Offset::AreaName + ShortStr<31>::kFieldSize);
static_assert(FilesRaRecord::Offset::Rest == FilesRaRecord::Offset::FilePath + ShortStr<67>::kFieldSize);
static_assert(FilesRaRecord::Offset::Rest + FilesRaRecord::kRestSize == FilesRaRecord::kSize);

// The areas of a RemoteAccess 1.11 FILES.RA (a DOS path), read as described
// for ReadBoardAreaFile.
Result<BoardAreaFile> ReadFilesRa(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
