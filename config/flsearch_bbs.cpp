/*
 * Decodes 253-byte FLSEARCH.BBS records of SuperBBS 1.16: the name at 0, the download directory at
 * 61, and 124 trailing bytes kept as they are. Each record's name and directory go to the shared
 * board-area reader.
 */
#include "config/flsearch_bbs.h"

#include "base/record_io.h"

namespace mrv {

namespace {

struct FlSearchFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FlSearchRecord::Offset;
        io.field(O::AreaName, r.AreaName);
        io.field(O::DownloadPath, r.DownloadPath);
        io.field(O::Rest, r.rest);
    }
};

BoardArea AreaOf(std::span<const std::uint8_t> bytes) {
    BoardArea area;
    // Bytes that fail to decode give an area with an empty name and directory.
    if (const auto record = FlSearchRecord::Decode(bytes)) {
        area.name = record->AreaName.str();
        area.dir = record->DownloadPath.str();
    }
    return area;
}

}  // namespace

std::optional<FlSearchRecord> FlSearchRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FlSearchRecord>(bytes, FlSearchFields{});
}

std::array<std::uint8_t, FlSearchRecord::kSize> FlSearchRecord::Encode() const {
    return EncodeRecord(*this, FlSearchFields{});
}

Result<BoardAreaFile> ReadFlSearchBbs(std::string_view dos_path, DosFileSystem& fs) {
    return ReadBoardAreaFile(dos_path, FlSearchRecord::kSize, AreaOf, fs);
}

}  // namespace mrv
