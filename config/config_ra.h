#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/short_str.h"

namespace mrv {

class DosFileSystem;

// What the checker takes from CONFIG.RA of RemoteAccess 2.00: the file base
// directory and the extensions of the board's ten archivers. A file shorter
// than one record is another version of CONFIG.RA.
struct ConfigRaRecord {
    static constexpr std::size_t kSize = 6331;
    static constexpr std::size_t kArchivers = 10;
    static constexpr std::size_t kArchiverSize = 126;  // extension, unpack and pack command

    struct Offset {
        static constexpr std::size_t FileBasePath = 3089;
        static constexpr std::size_t Archivers = 3663;  // archiver i at Archivers + kArchiverSize * (i - 1)
    };

    ShortStr<79> FileBasePath;  // at most 79 characters are taken
    std::array<ShortStr<4>, kArchivers> ArchiverExt;  // "ZIP", or ".ZIP" as some boards keep it

    // Nothing when fewer than kSize bytes are given; bytes beyond a record
    // are passed over.
    static std::optional<ConfigRaRecord> Decode(std::span<const std::uint8_t> bytes);
};

static_assert(ConfigRaRecord::Offset::FileBasePath + ShortStr<79>::kFieldSize < ConfigRaRecord::Offset::Archivers);
static_assert(ConfigRaRecord::Offset::Archivers + ConfigRaRecord::kArchivers * ConfigRaRecord::kArchiverSize <=
              ConfigRaRecord::kSize);

// Reads CONFIG.RA (a DOS path): the DOS error of the open, ReadFault when it
// cannot be read, InvalidFormat when it is shorter than a record.
Result<ConfigRaRecord> ReadConfigRa(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
