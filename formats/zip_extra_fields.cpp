/*
 * Walks the extra-field blocks of one ZIP header and reports whether any of them makes the member
 * a link or device, and which Unicode name, if any, replaces the stored one. KnownExtraField looks
 * an ID up in the fixed table of documented fields. ReadExtraField splits the field into blocks of
 * a 2-byte ID, a 2-byte size and that many data bytes, then acts on each known block by its kind.
 * Unknown IDs and harmless kinds are passed over.
 */
#include "formats/zip_extra_fields.h"

#include <algorithm>
#include <iterator>

#include <zlib.h>

#include "base/byte_reader.h"

namespace mrv::formats {

namespace {

// The IDs of the ZIP application note (section 4.5 and 4.6) and of the
// third-party fields it lists. Only the Unix fields and the Unicode path
// can change what a member is or where it lands.
constexpr ExtraFieldId kExtraFields[] = {
    {0x0001, ExtraKind::Harmless, "ZIP64 sizes and offsets"},
    {0x0007, ExtraKind::Harmless, "PKWARE authenticity verification stamp (AV Info)"},
    {0x0008, ExtraKind::Harmless, "extended language encoding data"},
    {0x0009, ExtraKind::Harmless, "OS/2 extended attributes"},
    {0x000a, ExtraKind::Harmless, "NTFS times and attributes"},
    {0x000c, ExtraKind::Harmless, "OpenVMS attributes"},
    {0x000d, ExtraKind::UnixSpecial, "PKWARE Unix: times, owner, and a link target or device number"},
    {0x000e, ExtraKind::Harmless, "file stream and fork descriptors"},
    {0x000f, ExtraKind::Harmless, "patch descriptor"},
    {0x0014, ExtraKind::Harmless, "PKCS#7 store for X.509 certificates"},
    {0x0015, ExtraKind::Harmless, "X.509 certificate ID and signature of the file"},
    {0x0016, ExtraKind::Harmless, "X.509 certificate ID of the central directory"},
    {0x0017, ExtraKind::Harmless, "strong encryption header"},
    {0x0018, ExtraKind::Harmless, "record management controls"},
    {0x0019, ExtraKind::Harmless, "PKCS#7 encryption recipient certificate list"},
    {0x0020, ExtraKind::Harmless, "reserved for timestamp record"},
    {0x0021, ExtraKind::Harmless, "policy decryption key record"},
    {0x0022, ExtraKind::Harmless, "smartcrypt key provider record"},
    {0x0023, ExtraKind::Harmless, "smartcrypt policy key data record"},
    {0x0065, ExtraKind::Harmless, "IBM S/390 attributes, uncompressed"},
    {0x0066, ExtraKind::Harmless, "IBM S/390 attributes, compressed"},
    {0x07c8, ExtraKind::Harmless, "Macintosh finder data"},
    {0x2605, ExtraKind::Harmless, "ZipIt Macintosh"},
    {0x2705, ExtraKind::Harmless, "ZipIt Macintosh 1.3.5+"},
    {0x334d, ExtraKind::Harmless, "Info-ZIP Macintosh"},
    {0x4154, ExtraKind::Harmless, "Tandem"},
    {0x4341, ExtraKind::Harmless, "Acorn/SparkFS"},
    {0x4453, ExtraKind::Harmless, "Windows NT security descriptor"},
    {0x4704, ExtraKind::Harmless, "VM/CMS"},
    {0x470f, ExtraKind::Harmless, "MVS"},
    {0x4b46, ExtraKind::Harmless, "FWKCS MD5"},
    {0x4c41, ExtraKind::Harmless, "OS/2 access control list"},
    {0x4d49, ExtraKind::Harmless, "Info-ZIP OpenVMS"},
    {0x4f4c, ExtraKind::Harmless, "Xceed original location"},
    {0x5356, ExtraKind::Harmless, "AOS/VS access control list"},
    {0x5455, ExtraKind::Harmless, "extended timestamp"},
    {0x554e, ExtraKind::Harmless, "Xceed Unicode"},
    {0x5855, ExtraKind::Harmless, "Info-ZIP Unix, original: times and owner"},
    {0x6375, ExtraKind::Harmless, "Info-ZIP Unicode comment"},
    {0x7075, ExtraKind::UnicodePath, "Info-ZIP Unicode path"},
    {0x756e, ExtraKind::UnixMode, "ASi Unix: mode, owner, link target"},
    {0x7855, ExtraKind::Harmless, "Info-ZIP Unix: owner"},
    {0x7875, ExtraKind::Harmless, "Info-ZIP Unix: owner, any size"},
    {0x9901, ExtraKind::Harmless, "AE-x encryption"},
    {0xa220, ExtraKind::Harmless, "Microsoft Open Packaging growth hint"},
    {0xcafe, ExtraKind::Harmless, "Java JAR marker"},
};

// Bytes past these 12 are the link target or device numbers, so a block of 13 bytes or more counts
// as special.
constexpr std::size_t kPkwareUnixFixed = 12;  // atime, mtime, uid, gid
// Any byte past these 14 is a link target, whatever the mode says.
constexpr std::size_t kAsiUnixFixed = 14;     // CRC, mode, size or device, uid, gid
constexpr std::uint16_t kModeType = 0xF000, kModeRegular = 0x8000, kModeDirectory = 0x4000;

// Only the file-type bits count: a mode with no type bits, or a regular or directory type, is
// plain; any other type marks a link, device or the like.
bool SpecialMode(std::uint16_t mode) {
    const std::uint16_t type = mode & kModeType;
    return type != 0 && type != kModeRegular && type != kModeDirectory;
}

}  // namespace

// Linear search that returns a copy of the first table entry whose ID matches.
std::optional<ExtraFieldId> KnownExtraField(std::uint16_t id) {
    const auto* found = std::find_if(std::begin(kExtraFields), std::end(kExtraFields),
                                     [&](const ExtraFieldId& f) { return f.id == id; });
    if (found == std::end(kExtraFields)) return std::nullopt;
    return *found;
}

ExtraFieldFacts ReadExtraField(Bytes extra, std::string_view stored_name) {
    ExtraFieldFacts facts;
    std::size_t at = 0;
    // One to three trailing bytes can't hold a block header and are ignored.
    while (at + 4 <= extra.size()) {
        ByteReader head(extra.subspan(at, 4));
        const std::uint16_t id = head.u16();
        const std::size_t size = head.u16();
        // A block that claims more bytes than remain ends the walk; facts from earlier blocks are
        // kept.
        if (at + 4 + size > extra.size()) break;
        const Bytes data = extra.subspan(at + 4, size);
        // The offset moves on before the block is read, so the continue for an unknown ID lands on
        // the next block.
        at += 4 + size;
        const auto known = KnownExtraField(id);
        if (!known) continue;
        ByteReader r(data);
        switch (known->kind) {
            case ExtraKind::Harmless:
                break;
            case ExtraKind::UnixSpecial:
                // Behind times and owner: the target of a link, or the
                // major and minor number of a device.
                if (size > kPkwareUnixFixed) facts.special = true;
                break;
            case ExtraKind::UnixMode: {
                // The 4-byte CRC comes first. The mode is read before the size is checked but is
                // used only when the block holds at least 14 bytes.
                r.skip(4);
                const std::uint16_t mode = r.u16();
                // E.g. a 14-byte block with a regular mode stays plain, but a 20-byte block is
                // special for its 6-byte link target.
                if (size >= kAsiUnixFixed && (SpecialMode(mode) || size > kAsiUnixFixed)) facts.special = true;
                break;
            }
            case ExtraKind::UnicodePath: {
                // Version 1, the CRC-32 of the stored name, the UTF-8 name.
                if (size < 5 || r.u8() != 1) break;
                const std::uint32_t name_crc = r.u32();
                // zlib's CRC-32 over the stored name, started from 0, is compared with the value
                // the field carries.
                const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(stored_name.data()),
                                       static_cast<uInt>(stored_name.size()));
                // When the stored name no longer matches the CRC, the Unicode path is dropped. A
                // later matching block overwrites an earlier one.
                if (crc == name_crc) facts.unicode_path.assign(reinterpret_cast<const char*>(data.data()) + 5, size - 5);
                break;
            }
        }
    }
    return facts;
}

}  // namespace mrv::formats
