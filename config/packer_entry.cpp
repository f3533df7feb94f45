/*
 * Decodes and encodes one fixed-size packer row. The row holds the pack and unpack programs, the
 * extension, the parameter strings for each operation, the list character, id, self-extract mode,
 * repack setting and the level fields. The same field list is handed to both DecodeRecord and
 * EncodeRecord, so both walk the row's fields in the same way.
 */
#include "config/packer_entry.h"

#include "base/record_io.h"

namespace mrv {

namespace {

struct PackerFields {
    template <typename Io, typename Row>
    void operator()(Io& io, Row& r) const {
        using O = PackerEntry::Offset;
        // The two reserved runs are listed like any other field, so whatever bytes they hold are
        // read into the row and written back out by Encode.
        io.field(O::Reserved0, r.reserved0);
        io.field(O::PackProgram, r.PackProgram);
        io.field(O::UnpackProgram, r.UnpackProgram);
        io.field(O::Extension, r.Extension);
        io.field(O::UnpackParams, r.UnpackParams);
        io.field(O::UnpackDirParams, r.UnpackDirParams);
        io.field(O::PackParams, r.PackParams);
        io.field(O::PackDirParams, r.PackDirParams);
        io.field(O::TestParams, r.TestParams);
        io.field(O::DeleteParams, r.DeleteParams);
        io.field(O::CommentParams, r.CommentParams);
        io.field(O::CommentFilePrefix, r.CommentFilePrefix);
        io.field(O::ListChar, r.ListChar);
        io.field(O::PackId, r.PackId);
        io.field(O::SfxMode, r.SfxMode);
        io.field(O::EnvLevelParams, r.EnvLevelParams);
        io.field(O::Repack, r.Repack);
        io.field(O::LevelDiskFull, r.LevelDiskFull);
        io.field(O::LevelMemLow, r.LevelMemLow);
        io.field(O::LevelSecured, r.LevelSecured);
        io.field(O::LevelNotFound, r.LevelNotFound);
        io.field(O::LevelPassword, r.LevelPassword);
        io.field(O::Reserved399, r.reserved399);
    }
};

}  // namespace

std::optional<PackerEntry> PackerEntry::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<PackerEntry>(bytes, PackerFields{});
}

std::array<std::uint8_t, PackerEntry::kSize> PackerEntry::Encode() const { return EncodeRecord(*this, PackerFields{}); }

}  // namespace mrv
