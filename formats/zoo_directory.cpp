#include <algorithm>

#include "base/byte_reader.h"
#include "formats/archive_listing.h"

namespace mrv::formats {

namespace {

constexpr std::uint32_t kZooTag = 0xFDC4A7DC;
constexpr std::size_t kTagAt = 20;  // the tag, then the first entry's offset
// A directory entry, from its tag.
constexpr std::size_t kType = 4, kMethod = 5, kNext = 6, kSizeNow = 24;
constexpr std::size_t kShortName = 38, kShortNameBytes = 13, kVarDirLen = 51, kVarPart = 56;
constexpr std::size_t kMaxEntries = 1u << 20;

}  // namespace

// ZOO keeps a chain of directory entries, each pointing to the next; the
// entry whose "next" is 0 ends it. Long names and directories sit in the
// variable part of a type-2 entry.
Listing ReadZooDirectory(Bytes file) {
    Listing out;
    ByteReader head(file);
    head.seek(kTagAt);
    const std::uint32_t tag = head.u32();
    std::uint32_t at = head.u32();
    if (!head.ok() || tag != kZooTag) {
        out.error = "no ZOO archive header";
        return out;
    }
    for (std::size_t n = 0;; ++n) {
        ByteReader r(file);
        r.seek(at);
        if (r.u32() != kZooTag || n > kMaxEntries) {
            out.error = r.ok() ? "damaged directory entry" : "the archive is cut off";
            return out;
        }
        r.seek(at + kNext);
        const std::uint32_t next = r.u32();
        if (!r.ok()) {
            out.error = "the archive is cut off";
            return out;
        }
        if (next == 0) {  // the end of the chain
            out.end = std::max<std::size_t>(out.end, std::min<std::size_t>(file.size(), at + kVarPart));
            return out;
        }
        const std::uint32_t data_at = r.u32();
        r.seek(at + kSizeNow);
        const std::uint32_t size_now = r.u32();
        const std::uint8_t type = file.size() > at + kType ? file[at + kType] : 0;
        const std::uint8_t method = file.size() > at + kMethod ? file[at + kMethod] : 0;
        r.seek(at + kShortName);
        std::string short_name;
        for (std::size_t i = 0; i < kShortNameBytes; ++i) {
            const char c = static_cast<char>(r.u8());
            if (c == '\0') break;
            short_name += c;
        }
        std::string long_name, dir;
        if (type == 2) {
            r.seek(at + kVarDirLen);
            const std::uint16_t var_len = r.u16();
            if (var_len > 0) {
                r.seek(at + kVarPart);
                const std::uint8_t name_len = r.u8();
                const std::uint8_t dir_len = var_len > 1 ? r.u8() : 0;
                for (std::size_t i = 0; i < name_len; ++i) long_name += static_cast<char>(r.u8());
                for (std::size_t i = 0; i < dir_len; ++i) dir += static_cast<char>(r.u8());
                while (!long_name.empty() && long_name.back() == '\0') long_name.pop_back();
                while (!dir.empty() && dir.back() == '\0') dir.pop_back();
            }
        }
        if (!r.ok() || static_cast<std::uint64_t>(data_at) + size_now > file.size() || next <= at) {
            out.error = r.ok() ? "member data beyond the end of the file" : "the archive is cut off";
            return out;
        }
        out.end = std::max<std::size_t>(out.end, static_cast<std::size_t>(data_at) + size_now);
        // Deleted entries count too: what a reader might still write is checked.
        Member m;
        const std::string& base = long_name.empty() ? short_name : long_name;
        m.name = dir.empty() ? base : dir + "/" + base;
        m.method = method;
        out.members.push_back(std::move(m));
        at = next;
    }
}

}  // namespace mrv::formats
