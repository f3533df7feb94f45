#include <cstring>

#include "base/byte_reader.h"
#include "formats/archive_listing.h"
#include "formats/lzh_headers.h"

namespace mrv::formats {

namespace {

constexpr std::size_t kSfxReach = 64 * 1024;  // how far into a self-extractor the archive may start
constexpr std::uint8_t kExtName = 0x01, kExtDir = 0x02, kExtUnixMode = 0x50;
constexpr std::uint16_t kModeType = 0xF000, kModeRegular = 0x8000, kModeDir = 0x4000;

// "-lh5-", "-lz4-", "-pm0-": the method field of a header.
bool IsMethod(Bytes file, std::size_t at) {
    return at + 5 <= file.size() && file[at] == '-' && file[at + 4] == '-' && file[at + 1] >= 'a' && file[at + 1] <= 'z';
}

// The three letters between the dashes ("lh5"), one a byte.
int MethodNumber(Bytes file, std::size_t at) {
    return static_cast<int>(file[at + 1]) << 16 | static_cast<int>(file[at + 2]) << 8 | static_cast<int>(file[at + 3]);
}

struct Parsed {
    Member member;
    std::size_t next = 0;
};

// The extended headers from `at`: each starts with its size (2 or 4 bytes,
// counting itself), then its type; a size of 0 ends the chain.
bool ReadExtensions(Bytes file, std::size_t at, std::size_t size_bytes, std::size_t limit, Member& m,
                    std::string& dir, std::size_t* end) {
    ByteReader r(file);
    r.seek(at);
    for (;;) {
        const std::size_t here = r.position();
        const std::uint32_t size = size_bytes == 2 ? r.u16() : r.u32();
        if (!r.ok()) return false;
        if (size == 0) break;
        if (size < size_bytes + 1 || here + size > limit) return false;
        const std::uint8_t type = r.u8();
        const std::size_t body = size - size_bytes - 1;
        const Bytes data = file.subspan(r.position(), body);
        if (type == kExtName) {
            m.name.assign(reinterpret_cast<const char*>(data.data()), data.size());
        } else if (type == kExtDir) {
            dir.assign(reinterpret_cast<const char*>(data.data()), data.size());
        } else if (type == kExtUnixMode && body >= 2) {
            const std::uint16_t mode = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
            const std::uint16_t kind = mode & kModeType;
            if (kind == kModeDir) m.is_dir = true;
            else if (kind != 0 && kind != kModeRegular) m.is_link = true;
        }
        r.seek(here + size);
    }
    *end = r.position();
    return true;
}

// One header at `at`, by its level; nothing when it does not read whole.
std::optional<Parsed> HeaderAt(Bytes file, std::size_t at, std::string& error) {
    ByteReader r(file);
    r.seek(at);
    if (file.size() < at + 22 || !IsMethod(file, at + 2)) {
        error = "damaged header";
        return std::nullopt;
    }
    Parsed p;
    p.member.method = MethodNumber(file, at + 2);
    p.member.is_dir = std::memcmp(&file[at + 2], "-lhd-", 5) == 0;
    r.seek(at + 7);
    const std::uint32_t packed = r.u32();
    const std::uint8_t level = file[at + 20];
    std::string dir;
    std::size_t data_at = 0;
    if (level == 0 || level == 1) {
        const std::size_t size = file[at];
        if (size < 20 || at + size + 2 > file.size()) {
            error = "damaged header";
            return std::nullopt;
        }
        std::uint8_t sum = 0;
        for (std::size_t i = at + 2; i < at + size + 2; ++i) sum = static_cast<std::uint8_t>(sum + file[i]);
        if (sum != file[at + 1]) {
            error = "header checksum wrong";
            return std::nullopt;
        }
        const std::size_t name_len = file[at + 21];
        if (22 + name_len > size + 2) {
            error = "damaged header";
            return std::nullopt;
        }
        p.member.name.assign(reinterpret_cast<const char*>(&file[at + 22]), name_len);
        data_at = at + size + 2;
        if (level == 1) {
            // The size of the first extended header closes the basic one; the
            // packed size counts the extended headers.
            std::size_t end = 0;
            if (!ReadExtensions(file, at + size, 2, file.size(), p.member, dir, &end) || end - data_at > packed) {
                error = "damaged extended header";
                return std::nullopt;
            }
            p.next = end + (packed - (end - data_at));
            data_at = end;
        } else {
            p.next = data_at + packed;
        }
    } else if (level == 2 || level == 3) {
        r.seek(at);
        std::size_t total = 0, first_ext = 0, size_bytes = 2;
        if (level == 2) {
            total = r.u16();
            first_ext = at + 24;
        } else {
            r.seek(at + 24);
            total = r.u32();
            first_ext = at + 28;
            size_bytes = 4;
        }
        if (total < first_ext - at || at + total > file.size()) {
            error = "damaged header";
            return std::nullopt;
        }
        std::size_t end = 0;
        if (!ReadExtensions(file, first_ext, size_bytes, at + total, p.member, dir, &end)) {
            error = "damaged extended header";
            return std::nullopt;
        }
        data_at = at + total;
        p.next = data_at + packed;
    } else {
        error = "unknown header level";
        return std::nullopt;
    }
    if (p.next > file.size()) {
        error = "member data beyond the end of the file";
        return std::nullopt;
    }
    // Directory names use 0xFF (or "\") between their parts.
    for (char& c : dir) {
        if (static_cast<unsigned char>(c) == 0xFF) c = '/';
    }
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    p.member.name = dir + p.member.name;
    for (char& c : p.member.name) {
        if (static_cast<unsigned char>(c) == 0xFF) c = '/';
    }
    // A "|" in a Unix name separates a symbolic link from its target.
    if (p.member.name.find('|') != std::string::npos) p.member.is_link = true;
    return p;
}

}  // namespace

bool IsLzhHeaderAt(Bytes file, std::size_t at) {
    if (at + 22 > file.size() || !IsMethod(file, at + 2) || (file[at + 3] != 'l' && file[at + 3] != 'p')) return false;
    std::string error;
    return HeaderAt(file, at, error).has_value();
}

Listing ReadLzhHeaders(Bytes file) {
    Listing out;
    // A self-extractor's program comes first: the archive starts at the
    // first header within reach.
    std::size_t at = 0;
    while (!(at + 22 <= file.size() && IsMethod(file, at + 2))) {
        if (++at > kSfxReach || at + 22 > file.size()) {
            out.error = "no LHA header";
            return out;
        }
    }
    out.start = at;
    for (;;) {
        if (at == file.size()) {
            // The archive ends with a zero byte; one cut off after a member lacks it.
            out.error = "the archive is cut off (no closing zero byte)";
            return out;
        }
        if (file[at] == 0) {
            out.end = at + 1;
            return out;
        }
        auto p = HeaderAt(file, at, out.error);
        if (!p) return out;
        out.members.push_back(std::move(p->member));
        at = p->next;
    }
}

}  // namespace mrv::formats
