#include <algorithm>
#include <optional>

#include "base/byte_reader.h"
#include "formats/archive_listing.h"
#include "formats/zip_extra_fields.h"

namespace mrv::formats {

namespace {

constexpr std::uint32_t kEndSig = 0x06054b50, kZip64EndSig = 0x06064b50, kZip64LocatorSig = 0x07064b50;
constexpr std::uint32_t kCentralSig = 0x02014b50, kLocalSig = 0x04034b50, kDescriptorSig = 0x08074b50;
constexpr std::size_t kLocalBytes = 30;
constexpr std::uint16_t kEncrypted = 0x0001, kHasDescriptor = 0x0008;
constexpr std::uint32_t kMasked32 = 0xFFFFFFFF;
constexpr std::size_t kEndBytes = 22, kLocatorBytes = 20, kCentralBytes = 46;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint32_t kTypeMask = 0xF000, kRegular = 0x8000, kDirectory = 0x4000;

std::uint32_t Sig(Bytes file, std::size_t at) {
    ByteReader r(file);
    r.seek(at);
    return r.u32();
}

void AddLoose(Listing& out, std::size_t from, std::size_t to) {
    if (to > from) out.loose.push_back({from, to - from});
}

// Where one member lies as its local header says, from the central
// directory's word on its offset and packed size.
struct LocalExtent {
    std::size_t at = 0;
    std::size_t end = 0;
};

// The member's bytes: local header, name, extra field (loose), data and
// the data descriptor behind it. Nothing when the local header is not
// where the directory says, or its sizes hide behind ZIP64 fields: then
// the gaps around it are not known. What the local extra field says of the
// member counts as much as the central one: unzip reads both.
std::optional<LocalExtent> LocalMember(Bytes file, std::size_t at, std::uint64_t packed, std::uint16_t flags,
                                       Member& member, Listing& out) {
    if (packed == kMasked32 || at + kLocalBytes > file.size() || Sig(file, at) != kLocalSig) return std::nullopt;
    ByteReader r(file);
    r.seek(at + 26);
    const std::size_t name_len = r.u16(), extra_len = r.u16();
    const std::size_t extra_at = at + kLocalBytes + name_len;
    std::uint64_t end = static_cast<std::uint64_t>(extra_at) + extra_len + packed;
    if (end > file.size()) return std::nullopt;
    AddLoose(out, extra_at, extra_at + extra_len);
    const ExtraFieldFacts local = ReadExtraField(file.subspan(extra_at, extra_len), member.name);
    member.is_link = member.is_link || local.special;
    if (member.unicode_name.empty()) member.unicode_name = local.unicode_path;
    if (flags & kHasDescriptor) end += Sig(file, static_cast<std::size_t>(end)) == kDescriptorSig ? 16 : 12;
    return LocalExtent{at, static_cast<std::size_t>(std::min<std::uint64_t>(end, file.size()))};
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
    end.seek(end_at + 20);
    const std::size_t comment_len = end.u16();
    out.end = std::min(file.size(), end_at + kEndBytes + comment_len);
    AddLoose(out, end_at + kEndBytes, out.end);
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
    if (dir_size > dir_end) {
        out.error = "central directory larger than the file";
        return out;
    }
    // The stated offset counts from the archive's first byte; bytes in front
    // of the archive (a self-extractor's program) shift it as a whole.
    const std::size_t dir_at = dir_end - dir_size;
    const std::uint64_t shift = dir_offset <= dir_at ? dir_at - dir_offset : 0;
    std::vector<LocalExtent> locals;
    bool extents_known = true;
    ByteReader r(file.subspan(dir_at, dir_size));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = r.position();
        if (r.u32() != kCentralSig) {
            out.error = "damaged central directory";
            return out;
        }
        r.seek(at + 4);
        const std::uint16_t made_by = r.u16();
        r.seek(at + 8);
        const std::uint16_t flags = r.u16();
        const std::uint16_t method = r.u16();
        r.seek(at + 20);
        const std::uint32_t packed = r.u32();
        r.seek(at + 28);
        const std::uint16_t name_len = r.u16(), extra_len = r.u16(), entry_comment_len = r.u16();
        r.skip(4);
        const std::uint32_t external = r.u32();
        const std::uint32_t local_offset = r.u32();
        r.seek(at + kCentralBytes);
        std::string name(name_len, '\0');
        r.bytes({reinterpret_cast<std::uint8_t*>(name.data()), name.size()});
        const std::size_t extra_at = dir_at + r.position();
        AddLoose(out, extra_at, extra_at + extra_len + entry_comment_len);
        r.skip(static_cast<std::size_t>(extra_len) + entry_comment_len);
        if (!r.ok()) {
            out.error = "damaged central directory";
            return out;
        }
        Member m;
        m.name = std::move(name);
        m.method = method;
        m.encrypted = (flags & kEncrypted) != 0;
        // Unix hosts (and others that keep Unix modes) put the file type in the
        // high half of the external attributes.
        const std::uint32_t type = (external >> 16) & kTypeMask;
        (void)made_by;
        m.is_dir = type == kDirectory || (!m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\'));
        m.is_link = type != 0 && type != kRegular && type != kDirectory;
        // The extra fields by their IDs: only those that make the member a
        // link or device, or name it anew, say anything about it.
        const ExtraFieldFacts central = ReadExtraField(file.subspan(extra_at, extra_len), m.name);
        m.is_link = m.is_link || central.special;
        m.unicode_name = central.unicode_path;
        if (extents_known) {
            const auto local = local_offset == kMasked32
                                   ? std::nullopt
                                   : LocalMember(file, static_cast<std::size_t>(local_offset + shift), packed, flags, m, out);
            if (local) locals.push_back(*local);
            else extents_known = false;
        }
        out.members.push_back(std::move(m));
    }
    // The archive starts with its first member; what lies between the
    // members and before the directory belongs to none of them. Where a
    // member's extent is not known, neither are the gaps, and nothing in
    // front of the directory counts as loose.
    out.start = 0;
    if (extents_known) {
        std::sort(locals.begin(), locals.end(), [](const LocalExtent& a, const LocalExtent& b) { return a.at < b.at; });
        std::size_t covered = locals.empty() ? dir_at : locals.front().at;
        out.start = covered;
        for (const LocalExtent& l : locals) {
            AddLoose(out, covered, l.at);
            covered = std::max(covered, l.end);
        }
        AddLoose(out, covered, dir_at);
    }
    return out;
}

}  // namespace mrv::formats
