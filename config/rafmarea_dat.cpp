/*
 * Reads RAFMAREA.DAT through the shared board-area reader. RafmAreaFields lists the fields once,
 * so decoding and encoding use the same layout, and AreaOf turns each 163-byte record into a
 * BoardArea.
 */
#include "config/rafmarea_dat.h"

#include "base/record_io.h"

namespace mrv {

namespace {

struct RafmAreaFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = RafmAreaRecord::Offset;
        // The order and offsets must match RafmAreaRecord::Offset, because this one list serves
        // both reading and writing.
        io.field(O::AreaName, r.AreaName);
        io.field(O::Middle, r.middle);
        io.field(O::Flags, r.Flags);
        io.field(O::Last, r.last);
    }
};

BoardArea AreaOf(std::span<const std::uint8_t> bytes) {
    BoardArea area;
    // A record that fails to decode yields a default BoardArea rather than stopping the read.
    if (const auto record = RafmAreaRecord::Decode(bytes)) {
        area.name = record->AreaName.str();
        area.checked = (record->Flags & RafmAreaRecord::kCheckedFlag) != 0;
    }
    return area;
}

}  // namespace

std::optional<RafmAreaRecord> RafmAreaRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<RafmAreaRecord>(bytes, RafmAreaFields{});
}

std::array<std::uint8_t, RafmAreaRecord::kSize> RafmAreaRecord::Encode() const {
    return EncodeRecord(*this, RafmAreaFields{});
}

Result<BoardAreaFile> ReadRafmAreaDat(std::string_view dos_path, DosFileSystem& fs) {
    return ReadBoardAreaFile(dos_path, RafmAreaRecord::kSize, AreaOf, fs);
}

}  // namespace mrv
