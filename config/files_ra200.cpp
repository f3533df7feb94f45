/*
 * Reads the RemoteAccess 2.00 FILES.RA in chunks of 256 records of 168 bytes, decoding each whole
 * record into a numbered area. Once 65535 areas are held, further whole records are only counted.
 * A trailing partial record is noted by its number. Decode and Encode share one field list, so the
 * head and rest bytes come back out unchanged.
 */
#include "config/files_ra200.h"

#include "base/record_io.h"
#include "platform/dos_filesystem.h"

namespace mrv {

namespace {

struct FilesRa200Fields {
    template <typename Io, typename Record>
    void operator()(Io& io, Record& r) const {
        using O = FilesRa200Record::Offset;
        io.field(O::Head, r.head);
        io.field(O::AreaName, r.AreaName);
        io.field(O::Attrib, r.Attrib);
        io.field(O::FilePath, r.FilePath);
        io.field(O::Archiver, r.Archiver);
        io.field(O::Rest, r.rest);
    }
};

// Records read at a time: a board of thousands of areas costs few reads.
constexpr std::size_t kRecordsPerRead = 256;

}  // namespace

std::optional<FilesRa200Record> FilesRa200Record::Decode(std::span<const std::uint8_t> bytes) {
    return DecodeRecord<FilesRa200Record>(bytes, FilesRa200Fields{});
}

std::array<std::uint8_t, FilesRa200Record::kSize> FilesRa200Record::Encode() const {
    return EncodeRecord(*this, FilesRa200Fields{});
}

Result<Ra200AreaFile> ReadFilesRa200(std::string_view dos_path, DosFileSystem& fs) {
    auto file = fs.open(dos_path, OpenMode::ReadOnly);
    if (!file) return file.error();
    Ra200AreaFile out;
    std::vector<std::uint8_t> chunk(kRecordsPerRead * FilesRa200Record::kSize);
    for (;;) {
        auto got = file->read(chunk);
        if (!got) return DosError::ReadFault;
        // With 500 bytes read, 2 records are whole, and the 164 bytes left over mark area 3 as
        // torn.
        const std::size_t whole = *got / FilesRa200Record::kSize;
        for (std::size_t i = 0; i < whole; ++i) {
            // Records past the limit are counted in records_beyond instead of being stored.
            if (out.areas.size() == kMaxRa200Areas) {
                ++out.records_beyond;
                continue;
            }
            const auto bytes = std::span<const std::uint8_t>(chunk).subspan(i * FilesRa200Record::kSize,
                                                                           FilesRa200Record::kSize);
            const auto record = FilesRa200Record::Decode(bytes);
            // A record that fails to decode still takes its place with only a number set. This
            // keeps each later area's number equal to its record position, and so to its FDB
            // files.
            Ra200Area area;
            area.number = static_cast<int>(out.areas.size()) + 1;
            if (record) {
                area.name = record->AreaName.str();
                area.dir = record->FilePath.str();
                area.attrib = record->Attrib;
                area.archiver = record->Archiver;
            }
            out.areas.push_back(std::move(area));
        }
        if (*got % FilesRa200Record::kSize != 0 && out.areas.size() < kMaxRa200Areas) {
            out.torn_area = static_cast<int>(out.areas.size()) + 1;
        }
        // A read shorter than the chunk ends the loop, while a full chunk is followed by another
        // read.
        if (*got < chunk.size()) break;
    }
    return out;
}

}  // namespace mrv
