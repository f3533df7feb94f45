/*
 * Decodes 126-byte FILES.RA records of RemoteAccess 1.11: the name at 0, the directory at 32, and
 * 26 trailing bytes kept as they are. Each record's name and directory go to the shared board-area
 * reader.
 */
#include "config/files_ra.h"

#include "base/record_io.h"

namespace mrv {

namespace {

struct FilesRaFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FilesRaRecord::Offset;
        io.field(O::AreaName, r.AreaName);
        io.field(O::FilePath, r.FilePath);
        io.field(O::Rest, r.rest);
    }
};

BoardArea AreaOf(std::span<const std::uint8_t> bytes) {
    BoardArea area;
    // A record that fails to decode still yields an area, with an empty name and directory.
    if (const auto record = FilesRaRecord::Decode(bytes)) {
        area.name = record->AreaName.str();
        area.dir = record->FilePath.str();
    }
    return area;
}

}  // namespace

std::optional<FilesRaRecord> FilesRaRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FilesRaRecord>(bytes, FilesRaFields{});
}

std::array<std::uint8_t, FilesRaRecord::kSize> FilesRaRecord::Encode() const {
    return EncodeRecord(*this, FilesRaFields{});
}

Result<BoardAreaFile> ReadFilesRa(std::string_view dos_path, DosFileSystem& fs) {
    return ReadBoardAreaFile(dos_path, FilesRaRecord::kSize, AreaOf, fs);
}

}  // namespace mrv
