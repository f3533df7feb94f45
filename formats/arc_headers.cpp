#include "base/byte_reader.h"
#include "formats/archive_listing.h"

namespace mrv::formats {

namespace {

constexpr std::uint8_t kMarker = 0x1A;
constexpr std::size_t kNameBytes = 13;
constexpr std::uint8_t kOldStored = 1;        // the first ARC's header lacks the original size
constexpr std::uint8_t kFirstInfo = 20;       // methods from here on are archive information, not files
constexpr std::uint8_t kLastInfo = 29;

}  // namespace

// ARC and PAK: a chain of headers, each a 1Ah marker, the method, a
// 13-byte name, the sizes and dates; method 0 ends the archive (PAK's
// extra records behind that end are not members).
Listing ReadArcHeaders(Bytes file) {
    Listing out;
    ByteReader r(file);
    for (;;) {
        if (r.u8() != kMarker) {
            out.error = r.ok() ? "damaged header" : "the archive is cut off";
            return out;
        }
        const std::uint8_t method = r.u8();
        if (!r.ok()) {
            out.error = "the archive is cut off";
            return out;
        }
        if (method == 0) {
            out.end = r.position();
            return out;
        }
        std::string name;
        for (std::size_t i = 0; i < kNameBytes; ++i) {
            const char c = static_cast<char>(r.u8());
            if (c == '\0') {
                r.skip(kNameBytes - i - 1);
                break;
            }
            name += c;
        }
        const std::uint32_t compressed = r.u32();
        r.skip(6);  // date, time, CRC
        if (method != kOldStored) r.skip(4);  // the original size
        if (!r.ok() || compressed > r.remaining()) {
            out.error = "member data beyond the end of the file";
            return out;
        }
        r.skip(compressed);
        if (method >= kFirstInfo && method <= kLastInfo) continue;
        Member m;
        m.name = std::move(name);
        m.method = method;
        out.members.push_back(std::move(m));
    }
}

}  // namespace mrv::formats
