/*
 * Reads the size fields of a DOS program header and turns them into the offset where the program
 * image ends.
 */
#include "checker/archive/mz_header.h"

#include "base/byte_reader.h"

namespace mrv {

std::optional<MzHeader> MzHeader::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSize) return std::nullopt;
    ByteReader r(bytes);
    MzHeader h;
    h.signature = {r.u8(), r.u8()};
    r.seek(Offset::LastPageBytes);
    h.last_page_bytes = r.u16();
    r.seek(Offset::Pages);
    h.pages = r.u16();
    // One check after all reads covers a failure in any of them.
    if (!r.ok()) return std::nullopt;
    return h;
}

std::uint32_t MzHeader::ImageEnd() const {
    const std::uint32_t pages32 = pages;
    if (last_page_bytes == 0) return pages32 * kPageBytes;
    // For example, 3 pages with 100 bytes in the last give 2 x 512 + 100 = 1124.
    return (pages32 - 1u) * kPageBytes + last_page_bytes;
}

}  // namespace mrv
