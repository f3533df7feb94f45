/*
 * Reads and writes the 512-byte CONSTANT.EZY record as three pieces: the 161 bytes before the area
 * count, the 16-bit count at offset 161, and the 349 bytes after it. A decoded record therefore
 * encodes back with its untouched bytes in place. The one field list drives both Decode and
 * Encode.
 */
#include "config/constant_ezy.h"

#include "base/record_io.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

struct ConstantEzyFields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = ConstantEzyRecord::Offset;
        io.field(O::Before, r.before);
        io.field(O::MaxAreas, r.MaxAreas);
        io.field(O::Rest, r.rest);
    }
};

}  // namespace

std::optional<ConstantEzyRecord> ConstantEzyRecord::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<ConstantEzyRecord>(bytes, ConstantEzyFields{});
}

std::array<std::uint8_t, ConstantEzyRecord::kSize> ConstantEzyRecord::Encode() const {
    return EncodeRecord(*this, ConstantEzyFields{});
}

std::optional<std::uint16_t> ReadEzyMaxAreas(std::string_view dos_path, DosFileSystem& fs) {
    auto file = fs.open(dos_path, OpenMode::ReadOnly);
    if (!file) return std::nullopt;
    std::array<std::uint8_t, ConstantEzyRecord::kSize> bytes{};
    std::size_t filled = 0;
    // Reads repeat until the whole record is in, since one read may return fewer bytes than asked.
    // A zero-byte read means the file ended early and gives nothing. Bytes after the first record
    // are never read.
    while (filled < bytes.size()) {
        auto got = file->read(std::span<std::uint8_t>(bytes).subspan(filled));
        if (!got || *got == 0) return std::nullopt;
        filled += *got;
    }
    const auto record = ConstantEzyRecord::Decode(bytes);
    if (!record) return std::nullopt;
    return record->MaxAreas;
}

}  // namespace mrv
