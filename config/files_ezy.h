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

// One record of FILES.EZY as Ezycom 1.02 writes it: one per file area. The
// area's directory is not in the record: the download path number points
// into FILEPATH.EZY. The archiver selects the packer an area's uploads are
// converted to. The other bytes are kept as they are.
struct FilesEzyRecord {
    static constexpr std::size_t kSize = 54;
    static constexpr std::string_view kFileName = "FILES.EZY";

    struct Offset {
        static constexpr std::size_t AreaName = 0;
        static constexpr std::size_t Archiver = 32;
        static constexpr std::size_t Between = 33;
        static constexpr std::size_t DownloadPath = 36;
        static constexpr std::size_t Rest = 38;
    };
    static constexpr std::size_t kBetweenSize = Offset::DownloadPath - Offset::Between;
    static constexpr std::size_t kRestSize = kSize - Offset::Rest;

    // The archivers in the order Ezycom numbers them from 1; 0 is none.
    static constexpr std::array<std::string_view, 6> kArchiverExtensions = {"ZIP", "LZH", "ARJ", "PAK", "ARC", "ZOO"};

    ShortStr<31> AreaName;  // empty: the area is unused
    std::uint8_t Archiver = 0;
    std::array<std::uint8_t, kBetweenSize> between{};
    std::uint16_t DownloadPath = 0;  // FILEPATH.EZY record number, from 1
    std::array<std::uint8_t, kRestSize> rest{};

    // Nothing unless the bytes are exactly one record.
    static std::optional<FilesEzyRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const FilesEzyRecord&, const FilesEzyRecord&) = default;
};

static_assert(FilesEzyRecord::Offset::Archiver == FilesEzyRecord::Offset::AreaName + ShortStr<31>::kFieldSize);
static_assert(FilesEzyRecord::Offset::Between == FilesEzyRecord::Offset::Archiver + 1);
static_assert(FilesEzyRecord::Offset::Rest == FilesEzyRecord::Offset::DownloadPath + 2);
static_assert(FilesEzyRecord::Offset::Rest + FilesEzyRecord::kRestSize == FilesEzyRecord::kSize);

// The areas of an Ezycom FILES.EZY (a DOS path), read as described for
// ReadBoardAreaFile. The areas' directories are left empty: they live in
// FILEPATH.EZY.
Result<BoardAreaFile> ReadFilesEzy(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
