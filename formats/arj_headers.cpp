#include "formats/arj_headers.h"

#include <zlib.h>

#include "base/byte_reader.h"

namespace mrv::formats {

namespace {

constexpr std::uint8_t kId0 = 0x60, kId1 = 0xEA;
constexpr std::uint16_t kMaxHeader = 2600;
constexpr std::size_t kFirstHeaderMin = 30;
// Offsets inside a basic header (behind its id and size).
constexpr std::size_t kFirstSize = 0, kFlags = 4, kFileType = 6, kCompressed = 12;
constexpr std::uint8_t kTypeMain = 2, kTypeDir = 3, kTypeLabel = 4, kTypeChapter = 5;
constexpr std::uint8_t kGarbled = 0x01;  // the member is enciphered with a password

struct Header {
    std::size_t next = 0;  // the first byte behind the header and its extended headers
    Bytes data;            // the basic header's bytes
};

// One header at `at`: id, size, bytes, CRC, then the extended headers.
// Nothing when it is not a whole, valid header; a size of 0 (the end
// marker) gives an empty data span.
std::optional<Header> HeaderAt(Bytes file, std::size_t at) {
    ByteReader r(file);
    r.seek(at);
    if (r.u8() != kId0 || r.u8() != kId1) return std::nullopt;
    const std::uint16_t size = r.u16();
    if (!r.ok() || size > kMaxHeader) return std::nullopt;
    Header h;
    if (size == 0) {
        h.next = r.position();
        return h;
    }
    if (size < kFirstHeaderMin || r.remaining() < size + 4u) return std::nullopt;
    h.data = file.subspan(r.position(), size);
    r.skip(size);
    const std::uint32_t crc = r.u32();
    if (crc != static_cast<std::uint32_t>(crc32(0L, h.data.data(), static_cast<uInt>(h.data.size())))) return std::nullopt;
    for (;;) {
        const std::uint16_t ext = r.u16();
        if (!r.ok()) return std::nullopt;
        if (ext == 0) break;
        r.skip(ext + 4u);  // its bytes and their CRC
        if (!r.ok()) return std::nullopt;
    }
    h.next = r.position();
    return h;
}

std::string NameOf(Bytes data) {
    const std::size_t start = data[kFirstSize];
    std::string name;
    for (std::size_t i = start; i < data.size() && data[i] != 0; ++i) name += static_cast<char>(data[i]);
    return name;
}

}  // namespace

std::optional<std::size_t> FindArjMainHeader(Bytes file) {
    for (std::size_t at = 0; at + 4 <= file.size(); ++at) {
        if (file[at] != kId0 || file[at + 1] != kId1) continue;
        if (auto h = HeaderAt(file, at); h && !h->data.empty() && h->data[kFileType] == kTypeMain) return at;
    }
    return std::nullopt;
}

bool IsArjMainHeaderAt(Bytes file, std::size_t at) {
    const auto h = HeaderAt(file, at);
    return h && !h->data.empty() && h->data[kFileType] == kTypeMain;
}

std::optional<std::uint8_t> ArjArchiveFlags(Bytes file) {
    const auto at = FindArjMainHeader(file);
    if (!at) return std::nullopt;
    return HeaderAt(file, *at)->data[kFlags];
}

Listing ReadArjHeaders(Bytes file) {
    Listing out;
    const auto main_at = FindArjMainHeader(file);
    if (!main_at) {
        out.error = "no ARJ main header";
        return out;
    }
    out.start = *main_at;
    std::size_t at = HeaderAt(file, *main_at)->next;
    for (;;) {
        const auto h = HeaderAt(file, at);
        if (!h) {
            out.error = "damaged file header";
            return out;
        }
        if (h->data.empty()) {  // the end marker
            out.end = h->next;
            return out;
        }
        ByteReader r(h->data);
        r.seek(kCompressed);
        const std::uint32_t compressed = r.u32();
        if (!r.ok() || h->next + static_cast<std::uint64_t>(compressed) > file.size()) {
            out.error = "member data beyond the end of the file";
            return out;
        }
        const std::uint8_t type = h->data[kFileType];
        if (type != kTypeLabel && type != kTypeChapter) {
            Member m;
            m.name = NameOf(h->data);
            m.method = h->data[5];
            m.encrypted = (h->data[kFlags] & kGarbled) != 0;
            m.is_dir = type == kTypeDir;
            // Binary, text and directory entries are files; anything else
            // (the Unix special files of ARJ 3) is a link or a device.
            m.is_link = type != 0 && type != 1 && type != kTypeDir;
            out.members.push_back(std::move(m));
        }
        at = h->next + compressed;
    }
}

}  // namespace mrv::formats
