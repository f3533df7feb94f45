/*
 * Pulls the file base directory and the ten archiver extensions out of a RemoteAccess 2.00
 * CONFIG.RA. It reads at most one record from the file and decodes it by fixed offsets.
 */
#include "config/config_ra.h"

#include <vector>

#include "base/byte_reader.h"
#include "platform/dos_filesystem.h"

namespace mrv {

std::optional<ConfigRaRecord> ConfigRaRecord::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) return std::nullopt;
    ByteReader reader(bytes.first(kSize));
    ConfigRaRecord record;
    reader.seek(Offset::FileBasePath);
    record.FileBasePath = reader.short_str<79>();
    for (std::size_t i = 0; i < kArchivers; ++i) {
        // Each archiver block is 126 bytes, so the extension of archiver 0 is at 3663, archiver 1
        // at 3789 and archiver 9 at 4797.
        reader.seek(Offset::Archivers + kArchiverSize * i);
        record.ArchiverExt[i] = reader.short_str<4>();
    }
    // The reader is checked once after all the reads, so a failure at any of them rejects the
    // whole record.
    if (!reader.ok()) return std::nullopt;
    return record;
}

Result<ConfigRaRecord> ReadConfigRa(std::string_view dos_path, DosFileSystem& fs) {
    auto file = fs.open(dos_path, OpenMode::ReadOnly);
    if (!file) return file.error();
    std::vector<std::uint8_t> bytes(ConfigRaRecord::kSize);
    auto got = file->read(bytes);
    if (!got) return DosError::ReadFault;
    // A short file leaves fewer than kSize bytes, which Decode turns down and this function
    // reports as InvalidFormat.
    bytes.resize(*got);
    auto record = ConfigRaRecord::Decode(bytes);
    if (!record) return DosError::InvalidFormat;
    return *record;
}

}  // namespace mrv
