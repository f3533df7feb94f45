#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/board_area_file.h"

namespace mrv {

// One record of FILEAREA.BBS, the file-area list of WME 1.00 boards (one
// binary list FILEAREA.n per area). Two NUL-terminated fields are used: the
// area name and the area's file directory, which ends with a backslash. All
// other bytes are kept as they are.
struct FileAreaBbsRecord {
    static constexpr std::size_t kSize = 429;
    static constexpr std::string_view kFileName = "FILEAREA.BBS";
    // The directory is used as a DOS path of at most this many characters.
    static constexpr std::size_t kMaxDir = 67;

    struct Offset {
        static constexpr std::size_t AreaName = 0;
        static constexpr std::size_t FileDir = 82;
    };
    static constexpr std::size_t kNameBytes = Offset::FileDir - Offset::AreaName;
    static constexpr std::size_t kDirBytes = kSize - Offset::FileDir;

    // The raw bytes from each field's offset up to the next field. A text
    // reaches up to its NUL, which may lie in the bytes behind its field.
    std::array<std::uint8_t, kNameBytes> name_bytes{};
    std::array<std::uint8_t, kDirBytes> dir_bytes{};

    std::string AreaName() const;  // empty: the area is unused
    std::string FileDir() const;   // cut to kMaxDir characters

    // Nothing unless the bytes are exactly one record.
    static std::optional<FileAreaBbsRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const FileAreaBbsRecord&, const FileAreaBbsRecord&) = default;
};

static_assert(FileAreaBbsRecord::kNameBytes + FileAreaBbsRecord::kDirBytes == FileAreaBbsRecord::kSize);
static_assert(FileAreaBbsRecord::Offset::FileDir < FileAreaBbsRecord::kSize);

// The areas of a WME 1.00 FILEAREA.BBS (a DOS path), read as described for
// ReadBoardAreaFile.
Result<BoardAreaFile> ReadFileAreaBbs(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
