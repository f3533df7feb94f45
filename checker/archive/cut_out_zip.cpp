/*
 * Finds a ZIP's end record in the last bytes of a file and corrects the local-header offsets of a
 * ZIP cut out of a self-extractor. Find gives the directory's size and offset and the record's
 * place in the file. Excess compares these to tell how far the offsets overshoot.
 * RebaseCentralDirectory then moves each directory offset back by that amount.
 */
#include "checker/archive/cut_out_zip.h"

#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace mrv {

namespace {

constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr std::size_t kCentralHeader = 46;
constexpr std::size_t kNameLength = 28, kExtraLength = 30, kCommentLength = 32, kLocalOffset = 42;

}  // namespace

std::optional<ZipEnd> ZipEnd::Find(std::span<const std::uint8_t> tail, std::uint64_t file_size) {
    if (tail.size() < kSize || tail.size() > file_size) return std::nullopt;
    // The scan starts at the last place a whole record fits and goes backward, so the hit nearest
    // the end wins; for example, a 30-byte tail tries p = 8 down to 0.
    for (std::size_t p = tail.size() - kSize + 1; p-- > 0;) {
        if (tail[p] != 'P' || tail[p + 1] != 'K' || tail[p + 2] != 5 || tail[p + 3] != 6) continue;
        ByteReader r(tail);
        r.seek(p + Offset::DirectorySize);
        ZipEnd end;
        end.directory_size = r.u32();
        end.directory_offset = r.u32();
        const std::uint16_t comment = r.u16();
        // The comment length must end the record exactly at the tail's end; otherwise the hit is
        // passed over and the search goes on backward.
        if (!r.ok() || p + kSize + comment != tail.size()) continue;
        end.position = file_size - tail.size() + p;
        return end;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ZipEnd::Excess(std::uint32_t cut_bytes) const {
    if (directory_offset == kZip64Marker || directory_size == kZip64Marker) return std::nullopt;
    const std::uint64_t end_of_directory = static_cast<std::uint64_t>(directory_offset) + directory_size;
    // Offsets counted from the ZIP's own start end the directory right at the record, while
    // offsets counted from the program's start end it cut_bytes later. For example, with 20000 cut
    // bytes and the record at 5000, a directory ending at 25000 gives 20000.
    if (end_of_directory == position) return 0;
    if (end_of_directory == position + cut_bytes && directory_offset >= cut_bytes) return cut_bytes;
    return std::nullopt;
}

bool RebaseCentralDirectory(std::span<std::uint8_t> directory, std::uint32_t cut_bytes) {
    // Checked whole first, changed after: a directory that does not read
    // is left as it is.
    std::vector<std::size_t> offsets;
    ByteReader r(directory);
    std::size_t at = 0;
    while (at < directory.size()) {
        r.seek(at);
        if (r.u32() != 0x02014B50) return false;  // "PK\1\2"
        r.seek(at + kNameLength);
        const std::size_t variable = static_cast<std::size_t>(r.u16()) + r.u16() + r.u16();
        r.seek(at + kLocalOffset);
        const std::uint32_t local = r.u32();
        // Every header is checked before anything is written, so one bad entry leaves the whole
        // directory untouched.
        if (!r.ok() || local == kZip64Marker || local < cut_bytes) return false;
        offsets.push_back(at + kLocalOffset);
        at += kCentralHeader + variable;
        if (at > directory.size()) return false;
    }
    static_assert(kCommentLength == kExtraLength + 2 && kExtraLength == kNameLength + 2);
    for (const std::size_t pos : offsets) {
        ByteReader old(directory);
        old.seek(pos);
        const std::uint32_t local = old.u32();
        ByteWriter w(directory);
        w.seek(pos);
        w.u32(local - cut_bytes);
    }
    return true;
}

}  // namespace mrv
