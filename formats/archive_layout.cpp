/*
 * Checks an archive's bytes for what would let one unpacker see something other than another: a
 * second archive in bytes no member owns, paths that repeat as DOS compares them, names a Linux
 * file system cannot hold, and methods no Linux tool unpacks. ArchiveStartIn scans a span byte by
 * byte with ArchiveAt, which picks a format by the first byte and then checks its header, using
 * the ARJ and LHA readers' own header checks. HiddenArchive feeds it the spans a Listing from
 * ReadListing leaves to no member. The name and method checks each walk the members and return the
 * first offender.
 */
#include "formats/archive_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "base/byte_reader.h"
#include "base/string_helpers.h"
#include "formats/arj_headers.h"
#include "formats/lzh_headers.h"

namespace mrv::formats {

namespace {

// The longest part of a path and the longest whole path, in bytes.
constexpr std::size_t kMaxNamePart = 255, kMaxPath = 4095;

bool Starts(Bytes bytes, std::size_t at, std::string_view magic) {
    // The bounds test comes first so memcmp never reads past the end of the bytes.
    return at + magic.size() <= bytes.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

// ZIP's local header: a known method and a name of sensible length that
// fit in what is left.
bool ZipLocalAt(Bytes b, std::size_t at) {
    // 30 bytes is the fixed part of a local header; the method sits at offset 8 and the name
    // length at 26.
    if (!Starts(b, at, "PK\x03\x04") || at + 30 > b.size()) return false;
    ByteReader r(b);
    r.seek(at + 8);
    const std::uint16_t method = r.u16();
    r.seek(at + 26);
    const std::size_t name_len = r.u16();
    constexpr std::array<std::uint16_t, 19> kMethods = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 18, 19, 93, 95, 96, 97, 98};
    // Method 99 is accepted alongside the list, so a run of bytes with any other method is not
    // taken for a header.
    if (std::find(kMethods.begin(), kMethods.end(), method) == kMethods.end() && method != 99) return false;
    return name_len > 0 && name_len <= 1024 && at + 30 + name_len <= b.size() &&
           std::memchr(b.data() + at + 30, 0, name_len) == nullptr;
}

// ZIP's end record of a single-disk archive, its comment inside what is left.
bool ZipEndAt(Bytes b, std::size_t at) {
    // The end record is 22 fixed bytes: disk numbers at 4 and 6, entry counts at 8 and 10, comment
    // length at 20.
    if (!Starts(b, at, "PK\x05\x06") || at + 22 > b.size()) return false;
    ByteReader r(b);
    r.seek(at + 4);
    const std::uint16_t disk = r.u16(), dir_disk = r.u16(), here = r.u16(), total = r.u16();
    r.seek(at + 20);
    const std::size_t comment = r.u16();
    return disk == 0 && dir_disk == 0 && here == total && at + 22 + comment <= b.size();
}

// ARC and PAK: the marker, a file method, a printable name of up to 12
// characters, and behind the member's data the next header or the end.
bool ArcAt(Bytes b, std::size_t at) {
    // 29 bytes covers the longest header form; only methods 1 to 11 are taken as file headers
    // here.
    if (at + 29 > b.size() || b[at] != 0x1A || b[at + 1] < 1 || b[at + 1] > 11) return false;
    std::size_t len = 0;
    // Name bytes must be printable and not spaces; an empty name, or 13 bytes with no closing
    // zero, is rejected.
    while (len < 13 && b[at + 2 + len] != 0) {
        if (b[at + 2 + len] <= 0x20 || b[at + 2 + len] >= 0x7F) return false;
        ++len;
    }
    if (len == 0 || len == 13) return false;
    ByteReader r(b);
    r.seek(at + 15);
    const std::uint64_t packed = r.u32();
    // Method 1 headers have no original size, so they are 25 bytes, others 29. Example: at 100,
    // method 8, packed 500 gives next 629, which must hold 1Ah with room for the method byte
    // behind it.
    const std::uint64_t next = at + (b[at + 1] == 1 ? 25 : 29) + packed;
    return next + 2 <= b.size() && b[static_cast<std::size_t>(next)] == 0x1A;
}

bool ZooAt(Bytes b, std::size_t at) {
    if (!Starts(b, at, "ZOO ") || at + 24 > b.size()) return false;
    ByteReader r(b);
    r.seek(at + 20);
    // A 32-bit tag at offset 20 must match as well as the text "ZOO ".
    return r.u32() == 0xFDC4A7DC;
}

// The formats looked for, each by its first bytes and then its header.
std::optional<std::string_view> ArchiveAt(Bytes b, std::size_t at) {
    // Callers pass only at below the size, so this read stays in bounds.
    switch (b[at]) {
        case 'P':
            if (ZipLocalAt(b, at) || ZipEndAt(b, at)) return "ZIP";
            break;
        case 0x60:
            if (at + 1 < b.size() && b[at + 1] == 0xEA && IsArjMainHeaderAt(b, at)) return "ARJ";
            break;
        case 0x1A:
            if (ArcAt(b, at)) return "ARC";
            break;
        case 'Z':
            if (ZooAt(b, at)) return "ZOO";
            break;
        case 'R':
            if (Starts(b, at, "Rar!\x1A\x07")) return "RAR";
            break;
        case '7':
            if (Starts(b, at, "7z\xBC\xAF\x27\x1C")) return "7-Zip";
            break;
        default:
            break;
    }
    // LHA headers start with their size and checksum: found by the method
    // field two bytes on.
    if (at + 7 <= b.size() && b[at + 2] == '-' && b[at + 6] == '-' && IsLzhHeaderAt(b, at)) return "LHA";
    return std::nullopt;
}

// The DOS executable signatures, in either byte order.
bool IsProgram(Bytes file) {
    return file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
}

}  // namespace

std::optional<Format> FormatOfExtension(std::string_view extension) {
    // Upper-casing first lets "zip" and "Zip" match too.
    const std::string ext = UpperCase(extension);
    if (ext == "ZIP") return Format::Zip;
    if (ext == "ARJ") return Format::Arj;
    if (ext == "LZH" || ext == "LHA" || ext == "ICE") return Format::Lzh;
    if (ext == "ARC" || ext == "PAK") return Format::Arc;
    if (ext == "ZOO") return Format::Zoo;
    return std::nullopt;
}

Listing ReadListing(Bytes file, Format format) {
    switch (format) {
        case Format::Zip: return ReadZipDirectory(file);
        case Format::Arj: return ReadArjHeaders(file);
        case Format::Lzh: return ReadLzhHeaders(file);
        case Format::Arc: return ReadArcHeaders(file);
        case Format::Zoo: return ReadZooDirectory(file);
    }
    // Reached only for a value outside the enum: an empty Listing that reports no error.
    return {};
}

std::optional<FoundArchive> ArchiveStartIn(Bytes file, Span where) {
    if (where.offset >= file.size()) return std::nullopt;
    // The span is clamped to the file: offset 10 and size 100 in a 50-byte file leave 40 bytes.
    // Header checks see only this subspan, so a hit lies whole within it.
    const Bytes bytes = file.subspan(where.offset, std::min(where.size, file.size() - where.offset));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Offsets are relative to the subspan; adding where.offset gives the offset in the file.
        if (auto format = ArchiveAt(bytes, at)) return FoundArchive{*format, where.offset + at};
    }
    return std::nullopt;
}

std::optional<FoundArchive> HiddenArchive(Bytes file, const Listing& listing) {
    // Clamps end to the file and keeps it at least start, so the size of the tail span cannot
    // underflow; a listing with start 100 and end 0 gives end 100.
    const std::size_t end = std::max(listing.start, std::min(listing.end, file.size()));
    if (listing.start > 0 && !IsProgram(file)) {
        // The first hit wins, in the order front, loose spans, tail.
        if (auto found = ArchiveStartIn(file, {0, listing.start})) return found;
    }
    for (const Span& loose : listing.loose) {
        if (auto found = ArchiveStartIn(file, loose)) return found;
    }
    if (end < file.size()) return ArchiveStartIn(file, {end, file.size() - end});
    return std::nullopt;
}

std::string ComparablePath(std::string_view name) {
    std::string out = UpperCase(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    std::string clean;
    std::size_t start = 0;
    // The test uses <= so the last part, after the final separator, is taken too; a missing
    // separator makes end the size. Example: "a\.\b//c" becomes "A/B/C".
    while (start <= out.size()) {
        const std::size_t end = std::min(out.find('/', start), out.size());
        const std::string_view part(out.data() + start, end - start);
        if (!part.empty() && part != ".") {
            if (!clean.empty()) clean += '/';
            clean += part;
        }
        start = end + 1;
    }
    return clean;
}

std::optional<std::string> NamedTwice(const Listing& listing) {
    std::set<std::string> seen;
    for (const Member& m : listing.members) {
        if (m.is_dir) continue;
        // A failed insert means an earlier member already had this path; the later member's stored
        // name is returned.
        if (!seen.insert(ComparablePath(m.name)).second) return m.name;
    }
    return std::nullopt;
}

std::optional<std::string> NameTooLong(const Listing& listing) {
    for (const Member& m : listing.members) {
        if (m.name.size() > kMaxPath) return m.name;
        std::size_t start = 0;
        while (start <= m.name.size()) {
            const std::size_t end = std::min(m.name.find_first_of("/\\", start), m.name.size());
            // Both separators split the parts: a 256-byte part between two slashes fails even when
            // the whole path is short.
            if (end - start > kMaxNamePart) return m.name;
            start = end + 1;
        }
    }
    return std::nullopt;
}

namespace {

// Packs the three letters the way the LZH reader stores Member.method.
constexpr int Lzh(const char (&m)[4]) { return m[0] << 16 | m[1] << 8 | m[2]; }

// The methods each tool unpacks. unzip: stored, shrunk, imploded,
// deflated, Deflate64, bzip2 (Debian's build leaves out "reduced"). arj:
// 0 to 4. lhasa: its list of decoders. nomarch: ARC 1 to 9; unar: PAK's
// crushed and distilled (10, 11). unar for ZOO: stored, LZW, -lh5-.
bool MethodKnown(Format format, int method) {
    static constexpr std::array<int, 6> kZip = {0, 1, 6, 8, 9, 12};
    static constexpr std::array<int, 14> kLzh = {Lzh("lh0"), Lzh("lh1"), Lzh("lh4"), Lzh("lh5"), Lzh("lh6"),
                                                 Lzh("lh7"), Lzh("lhd"), Lzh("lhx"), Lzh("lz4"), Lzh("lz5"),
                                                 Lzh("lzs"), Lzh("pm0"), Lzh("pm1"), Lzh("pm2")};
    switch (format) {
        case Format::Zip: return std::find(kZip.begin(), kZip.end(), method) != kZip.end();
        case Format::Arj: return method >= 0 && method <= 4;
        case Format::Lzh: return std::find(kLzh.begin(), kLzh.end(), method) != kLzh.end();
        case Format::Arc: return method >= 1 && method <= 11;
        case Format::Zoo: return method >= 0 && method <= 2;
    }
    return false;
}

std::string MethodText(Format format, int method) {
    if (format != Format::Lzh) return std::to_string(method);
    std::string text = "-";
    for (const int shift : {16, 8, 0}) {
        const auto c = static_cast<unsigned char>((method >> shift) & 0xFF);
        // Unprintable bytes show as '?', so the text always has five characters, such as "-lh9-".
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text + "-";
}

}  // namespace

std::optional<UnknownMethodMember> UnknownMethod(const Listing& listing, Format format) {
    for (const Member& m : listing.members) {
        // Directories are skipped, since they carry no packed data.
        if (m.is_dir || MethodKnown(format, m.method)) continue;
        return UnknownMethodMember{m.name, MethodText(format, m.method)};
    }
    return std::nullopt;
}

}  // namespace mrv::formats
