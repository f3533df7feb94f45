#include "base/byte_reader.h"
#include "tools/formats/archive_listing.h"

namespace mrv::tools {

namespace {

constexpr std::uint32_t kEndSig = 0x06054b50, kZip64EndSig = 0x06064b50, kZip64LocatorSig = 0x07064b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::size_t kEndBytes = 22, kLocatorBytes = 20, kCentralBytes = 46;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint32_t kTypeMask = 0xF000, kRegular = 0x8000, kDirectory = 0x4000;

std::uint32_t Sig(Bytes file, std::size_t at) {
    ByteReader r(file);
    r.seek(at);
    return r.u32();
}

}  // namespace

// As unzip does: the end record is the last one within a comment's reach of
// the end of the file; the central directory lies right before it (bytes in
// front of the archive, as in a self-extractor, shift it as a whole).
Listing ReadZipDirectory(Bytes file) {
    Listing out;
    if (file.size() < kEndBytes) {
        out.error = "too short for a ZIP archive";
        return out;
    }
    std::size_t end_at = file.size() - kEndBytes;
    const std::size_t lowest = file.size() - kEndBytes > kMaxComment ? file.size() - kEndBytes - kMaxComment : 0;
    while (Sig(file, end_at) != kEndSig) {
        if (end_at == lowest) {
            out.error = "no end of central directory record";
            return out;
        }
        --end_at;
    }
    ByteReader end(file);
    end.seek(end_at + 10);
    std::uint64_t count = end.u16();
    std::uint64_t dir_size = end.u32();
    std::uint64_t dir_offset = end.u32();
    std::size_t dir_end = end_at;
    // A ZIP64 end record (zip writes one when it cannot seek back, say) comes
    // with a locator right before the end record, and then it counts.
    if (end_at >= kLocatorBytes && Sig(file, end_at - kLocatorBytes) == kZip64LocatorSig) {
        ByteReader locator(file);
        locator.seek(end_at - kLocatorBytes + 8);
        const std::uint64_t lo = locator.u32(), hi = locator.u32();
        const std::uint64_t record = lo | (hi << 32);
        if (record >= file.size() || Sig(file, record) != kZip64EndSig) {
            out.error = "damaged ZIP64 end record";
            return out;
        }
        ByteReader z(file);
        z.seek(record + 32);
        const std::uint64_t c_lo = z.u32(), c_hi = z.u32();
        const std::uint64_t s_lo = z.u32(), s_hi = z.u32();
        const std::uint64_t o_lo = z.u32(), o_hi = z.u32();
        count = c_lo | (c_hi << 32);
        dir_size = s_lo | (s_hi << 32);
        dir_offset = o_lo | (o_hi << 32);
        dir_end = record;
        if (!z.ok()) {
            out.error = "damaged ZIP64 end record";
            return out;
        }
    }
    (void)dir_offset;  // the stated offset; a prefix shifts it, so the directory is found from its end
    if (dir_size > dir_end) {
        out.error = "central directory larger than the file";
        return out;
    }
    ByteReader r(file.subspan(dir_end - dir_size, dir_size));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = r.position();
        if (r.u32() != kCentralSig) {
            out.error = "damaged central directory";
            return out;
        }
        r.seek(at + 4);
        const std::uint16_t made_by = r.u16();
        r.skip(4);
        const std::uint16_t method = r.u16();
        r.seek(at + 28);
        const std::uint16_t name_len = r.u16(), extra_len = r.u16(), comment_len = r.u16();
        r.skip(4);
        const std::uint32_t external = r.u32();
        r.seek(at + kCentralBytes);
        std::string name(name_len, '\0');
        r.bytes({reinterpret_cast<std::uint8_t*>(name.data()), name.size()});
        r.skip(static_cast<std::size_t>(extra_len) + comment_len);
        if (!r.ok()) {
            out.error = "damaged central directory";
            return out;
        }
        Member m;
        m.name = std::move(name);
        m.method = method;
        // Unix hosts (and others that keep Unix modes) put the file type in the
        // high half of the external attributes.
        const std::uint32_t type = (external >> 16) & kTypeMask;
        (void)made_by;
        m.is_dir = type == kDirectory || (!m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\'));
        m.is_link = type != 0 && type != kRegular && type != kDirectory;
        out.members.push_back(std::move(m));
    }
    return out;
}

}  // namespace mrv::tools
