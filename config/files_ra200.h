#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/short_str.h"

namespace mrv {

class DosFileSystem;

// One record of FILES.RA as RemoteAccess 2.00 writes it: one per file area,
// whose files are described in the area's file database (FDB<n>.HDR, .IDX
// and .TXT). Only the name, the flags, the directory and the archiver
// number are used; the other bytes are kept as they are.
struct FilesRa200Record {
    static constexpr std::size_t kSize = 168;
    static constexpr std::uint8_t kCheckUploads = 0x80;  // flag: the checker serves this area

    struct Offset {
        static constexpr std::size_t Head = 0;
        static constexpr std::size_t AreaName = 4;
        static constexpr std::size_t Attrib = 45;
        static constexpr std::size_t FilePath = 46;
        static constexpr std::size_t Archiver = 110;
        static constexpr std::size_t Rest = 111;
    };
    static constexpr std::size_t kRestSize = kSize - Offset::Rest;

    std::array<std::uint8_t, Offset::AreaName> head{};
    ShortStr<40> AreaName;  // empty: an unused record
    std::uint8_t Attrib = 0;
    ShortStr<63> FilePath;
    std::uint8_t Archiver = 0;  // 1 to 10: the board's archiver of this number
    std::array<std::uint8_t, kRestSize> rest{};

    // Nothing unless the bytes are exactly one record.
    static std::optional<FilesRa200Record> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const FilesRa200Record&, const FilesRa200Record&) = default;
};

static_assert(FilesRa200Record::Offset::Attrib == FilesRa200Record::Offset::AreaName + ShortStr<40>::kFieldSize);
static_assert(FilesRa200Record::Offset::Archiver == FilesRa200Record::Offset::FilePath + ShortStr<63>::kFieldSize);
static_assert(FilesRa200Record::Offset::Rest + FilesRa200Record::kRestSize == FilesRa200Record::kSize);

// One file area of a RemoteAccess 2.00 board. Its number is the record's
// position counting from 1 and names its database files (FDB<n>.*).
struct Ra200Area {
    int number = 0;
    std::string name;  // CP437; empty for an unused record
    std::string dir;   // as stored
    std::uint8_t attrib = 0;
    std::uint8_t archiver = 0;
};

struct Ra200AreaFile {
    std::vector<Ra200Area> areas;
    // The number of the last record when the file ends inside it.
    std::optional<int> torn_area;
    // Whole records beyond kMaxAreas, not read.
    std::size_t records_beyond = 0;
};

// RemoteAccess numbers its file areas in 16 bits.
constexpr std::size_t kMaxRa200Areas = 65535;

// Reads the FILES.RA of RemoteAccess 2.00 (a DOS path), record by record:
// the DOS error of the open, or ReadFault when it cannot be read.
Result<Ra200AreaFile> ReadFilesRa200(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
