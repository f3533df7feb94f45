/*
 * Decodes 429-byte FILEAREA.BBS records as two raw byte runs: 82 bytes from the name's offset and
 * 347 from the directory's. Each record is turned into an area name and directory for the shared
 * board-area reader. The one field list serves both decoding and encoding.
 */
#include "config/filearea_bbs.h"

#include "base/c_string_field.h"
#include "base/record_io.h"

namespace mrv {

namespace {

struct FileAreaBbsFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FileAreaBbsRecord::Offset;
        io.field(O::AreaName, r.name_bytes);
        io.field(O::FileDir, r.dir_bytes);
    }
};

// Bytes that do not decode give an area whose name and directory are both empty.
BoardArea AreaOf(std::span<const std::uint8_t> bytes) {
    BoardArea area;
    if (const auto record = FileAreaBbsRecord::Decode(bytes)) {
        area.name = record->AreaName();
        area.dir = record->FileDir();
    }
    return area;
}

}  // namespace

std::string FileAreaBbsRecord::AreaName() const {
    // The record is encoded whole so that a name whose NUL lies past its 82 bytes is read on into
    // the directory bytes.
    const auto bytes = Encode();
    return std::string(CStringField(bytes, Offset::AreaName));
}

std::string FileAreaBbsRecord::FileDir() const {
    const auto bytes = Encode();
    // A stored directory of 100 characters comes back as its first 67.
    return std::string(CStringField(bytes, Offset::FileDir).substr(0, kMaxDir));
}

std::optional<FileAreaBbsRecord> FileAreaBbsRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FileAreaBbsRecord>(bytes, FileAreaBbsFields{});
}

std::array<std::uint8_t, FileAreaBbsRecord::kSize> FileAreaBbsRecord::Encode() const {
    return EncodeRecord(*this, FileAreaBbsFields{});
}

Result<BoardAreaFile> ReadFileAreaBbs(std::string_view dos_path, DosFileSystem& fs) {
    return ReadBoardAreaFile(dos_path, FileAreaBbsRecord::kSize, AreaOf, fs);
}

}  // namespace mrv
