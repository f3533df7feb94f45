/*
 * Decodes 54-byte FILES.EZY records of Ezycom 1.02 into the area name, archiver number and
 * download path number, plus the bytes around them. Only the area name of each record goes to the
 * shared board-area reader. The one field list serves both Decode and Encode.
 */
#include "config/files_ezy.h"

#include "base/record_io.h"

namespace mrv {

namespace {

struct FilesEzyFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FilesEzyRecord::Offset;
        io.field(O::AreaName, r.AreaName);
        io.field(O::Archiver, r.Archiver);
        // The three bytes between the archiver at 32 and the path number at 36 are carried so that
        // encoding restores them.
        io.field(O::Between, r.between);
        io.field(O::DownloadPath, r.DownloadPath);
        io.field(O::Rest, r.rest);
    }
};

BoardArea AreaOf(std::span<const std::uint8_t> bytes) {
    BoardArea area;
    // Only the name is set, and a record that fails to decode leaves even that empty.
    if (const auto record = FilesEzyRecord::Decode(bytes)) area.name = record->AreaName.str();
    return area;
}

}  // namespace

std::optional<FilesEzyRecord> FilesEzyRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FilesEzyRecord>(bytes, FilesEzyFields{});
}

std::array<std::uint8_t, FilesEzyRecord::kSize> FilesEzyRecord::Encode() const {
    return EncodeRecord(*this, FilesEzyFields{});
}

Result<BoardAreaFile> ReadFilesEzy(std::string_view dos_path, DosFileSystem& fs) {
    return ReadBoardAreaFile(dos_path, FilesEzyRecord::kSize, AreaOf, fs);
}

}  // namespace mrv
