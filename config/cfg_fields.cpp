/*
 * Describes every field of the configuration record as a table of name, kind, offset and width.
 * The table is built from small constexpr helpers and is proved at compile time to cover the
 * record's bytes in order. Fields are read and written straight in the raw byte image through this
 * table: numbers as a byte or a little-endian word, texts as a length byte followed by a fixed
 * capacity, reserved ranges as plain byte spans. Lookup by name ignores case.
 */
#include "config/cfg_fields.h"

#include <algorithm>

#include "base/string_helpers.h"

namespace mrv {

namespace {

using O = CfgRecord::Offset;
using K = CfgFieldKind;

// The allowed BaseMode values, one bit each, matching the base_mode constants.
constexpr std::uint8_t kBaseModes[] = {1, 2, 4, 8, 16, 32};
constexpr std::uint8_t kDatAttrs[] = {2, 34, 32};  // hidden ("DOS"), hidden + archive ("OS2"), archive only

// Each helper fills a CfgField in member order. Byte and Word set max, while Str leaves max 0 and
// no choices, so a text field is bounded only by its capacity and its upper and required flags.
constexpr CfgField Flag(std::string_view name, std::size_t offset) { return {name, K::Flag, offset, 1}; }
constexpr CfgField Byte(std::string_view name, std::size_t offset, unsigned max) {
    return {name, K::Number, offset, 1, max};
}
constexpr CfgField Word(std::string_view name, std::size_t offset) { return {name, K::Number, offset, 2, 0xFFFF}; }
constexpr CfgField Str(std::string_view name, K kind, std::size_t offset, std::size_t capacity, bool upper = false,
                       bool required = false) {
    return {name, kind, offset, capacity, 0, {}, upper, required};
}
// HackFlag i sits i four-byte slots after HackFlags, because each ShortStr<3> takes a length byte
// and three characters; HackFlags3 (i = 2) starts at 3853.
constexpr CfgField HackFlag(std::string_view name, std::size_t i) {
    return Str(name, K::Text, O::HackFlags + i * ShortStr<3>::kFieldSize, 3, true);
}

// CoversTheRecord walks this table in sequence, so a new field must go at its offset's place, and
// a changed capacity must move every following offset with it.
constexpr CfgField kFields[] = {
    {"Reserved0", K::Reserved, O::Reserved0, CfgRecord::kReserved0Size},
    Str("TmpDrive", K::Drive, O::TmpDrive, 2, true, true),
    Str("SpareText", K::Text, O::SpareText, 255),
    Flag("VirusScan", O::VirusScan),
    Str("ScannerPath", K::FilePath, O::ScannerPath, 79, true),
    Str("ScannerParams", K::Text, O::ScannerParams, 255),
    Flag("StampBanner", O::StampBanner),
    Str("BannerFile", K::FilePath, O::BannerFile, 79, true),
    Flag("AddInsert", O::AddInsert),
    Str("InsertFile", K::FilePath, O::InsertFile, 79, true),
    Str("LogFile", K::LogPath, O::LogFile, 79, true),
    Str("VirDir", K::DirPath, O::VirDir, 79, true),
    Str("BadDir", K::DirPath, O::BadDir, 79, true),
    Flag("EftDoor", O::EftDoor),
    Flag("XfdDoor", O::XfdDoor),
    {"DatAttr", K::Choice, O::DatAttr, 1, 0, kDatAttrs},
    Flag("Noise", O::Noise),
    Byte("ComPort", O::ComPort, 8),
    Flag("RemoveUnwanted", O::RemoveUnwanted),
    Str("UnwantedList", K::FilePath, O::UnwantedList, 79, true),
    {"CvtPackIndex", K::PackerIndex, O::CvtPackIndex, 1, 20},
    {"BaseFlags", K::BitSet, O::BaseFlags, 1, 0xFF},
    {"BaseMode", K::Choice, O::BaseMode, 1, 0, kBaseModes},
    Flag("DeleteOldArchives", O::DeleteOldArchives),
    Byte("AnsiMode", O::AnsiMode, 2),
    Byte("CheckDepth", O::CheckDepth, 254),
    {"Reserved1125", K::Reserved, O::Reserved1125, 1},
    Flag("ProcessSfx", O::ProcessSfx),
    Flag("RemoveUnwantedCrc", O::RemoveUnwantedCrc),
    Flag("AddCrcNames", O::AddCrcNames),
    Flag("VerifyArchive", O::VerifyArchive),
    Word("MinGifWidth", O::MinGifWidth),
    Word("MinGifHeight", O::MinGifHeight),
    Word("MinGifColors", O::MinGifColors),
    Word("MinPcxWidth", O::MinPcxWidth),
    Word("MinPcxHeight", O::MinPcxHeight),
    Word("MinModSamples", O::MinModSamples),
    Word("MinModPatterns", O::MinModPatterns),
    Flag("ZoomWindows", O::ZoomWindows),
    Flag("WriteDizToArchive", O::WriteDizToArchive),
    {"LongDescChar", K::Char, O::LongDescChar, 1},
    Str("FilesBbsName", K::FileName, O::FilesBbsName, 12, true, true),
    {"DlCounterStart", K::Char, O::DlCounterStart, 1},
    {"DlCounterEnd", K::Char, O::DlCounterEnd, 1},
    Str("DizTag", K::Text, O::DizTag, 45),
    Flag("SwapBeforeScan", O::SwapBeforeScan),
    Flag("MultiLine", O::MultiLine),
    Flag("Semaphores", O::Semaphores),
    Flag("HiBitFilter", O::HiBitFilter),
    Str("HiBitKeep", K::Text, O::HiBitKeep, 20),
    Str("PFilesBbsName", K::FileName, O::PFilesBbsName, 12, true),
    Flag("ScannerSubdirs", O::ScannerSubdirs),
    Flag("ScanAlways", O::ScanAlways),
    Byte("DizFillSpaces", O::DizFillSpaces, 99),
    Flag("RenewFilesBbsRa2", O::RenewFilesBbsRa2),
    Flag("TouchFiles", O::TouchFiles),
    Str("DummyList", K::FilePath, O::DummyList, 79, true),
    Str("DummyDescription", K::Text, O::DummyDescription, 45),
    Flag("BootOnVirus", O::BootOnVirus),
    Flag("LogoutOnVirus", O::LogoutOnVirus),
    Str("HackListPath", K::FilePath, O::HackListPath, 79, true),
    Byte("VirusLevel1", O::VirusLevel1, 255),
    Byte("VirusLevel2", O::VirusLevel2, 255),
    {"Reserved1461", K::Reserved, O::Reserved1461, CfgRecord::kReserved1461Size},
    HackFlag("HackFlags1", 0),
    HackFlag("HackFlags2", 1),
    HackFlag("HackFlags3", 2),
    HackFlag("HackFlags4", 3),
    HackFlag("HackFlags5", 4),
    HackFlag("HackFlags6", 5),
    HackFlag("HackFlags7", 6),
    HackFlag("HackFlags8", 7),
    HackFlag("HackFlags9", 8),
    HackFlag("HackFlags10", 9),
};

// The table covers the record without gap or overlap.
constexpr bool CoversTheRecord() {
    // Texts take their capacity plus the length byte. Example: TmpDrive at 35 with capacity 2 ends
    // at 38, where SpareText starts; SpareText's 255 plus one reaches 294, the offset of
    // VirusScan.
    std::size_t at = 0;
    for (const CfgField& f : kFields) {
        if (f.offset != at) return false;
        at += IsTextKind(f.kind) ? f.width + 1 : f.width;
    }
    // The walk must end exactly at kSize, 3885, so a table that stops short also fails the assert.
    return at == CfgRecord::kSize;
}
static_assert(CoversTheRecord());

constexpr BitName kBaseFlagNames[] = {
    {"UpdateBase", base_flag::UpdateBase},       {"BackupFilesBbs", base_flag::BackupFilesBbs},
    {"SlowNewScan", base_flag::SlowNewScan},     {"ReadFileIdDiz", base_flag::ReadFileIdDiz},
    {"ReadDescSdi", base_flag::ReadDescSdi},     {"GifDesc", base_flag::GifDesc},
    {"PcxDesc", base_flag::PcxDesc},             {"ModDesc", base_flag::ModDesc},
};

}  // namespace

std::span<const CfgField> CfgFields() { return kFields; }

const CfgField* FindCfgField(std::string_view name) {
    // Both sides are upper-cased on each call, so "tmpdrive" finds TmpDrive; an unknown name gives
    // null.
    const std::string wanted = UpperCase(name);
    for (const CfgField& f : kFields) {
        if (UpperCase(f.name) == wanted) return &f;
    }
    return nullptr;
}

std::span<const BitName> BaseFlagNames() { return kBaseFlagNames; }

unsigned FieldNumber(const CfgImage& image, const CfgField& field) {
    // Little-endian word: bytes 0x40 0x01 give 0x140, which is 320. Any other width reads one
    // byte.
    if (field.width == 2) return image[field.offset] | static_cast<unsigned>(image[field.offset + 1]) << 8;
    return image[field.offset];
}

void SetFieldNumber(CfgImage& image, const CfgField& field, unsigned value) {
    // The value is cut to the field's bytes: 300 in a one-byte field stores 44, and a word keeps
    // only the low 16 bits.
    image[field.offset] = static_cast<std::uint8_t>(value & 0xFF);
    if (field.width == 2) image[field.offset + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

std::uint8_t FieldLengthByte(const CfgImage& image, const CfgField& field) { return image[field.offset]; }

std::string FieldText(const CfgImage& image, const CfgField& field) {
    // A stored length byte larger than the capacity, such as 200 in a 79-character field, yields
    // only 79 characters.
    const std::size_t length = std::min<std::size_t>(image[field.offset], field.width);
    const auto* first = image.data() + field.offset + 1;
    return std::string(reinterpret_cast<const char*>(first), length);
}

void SetFieldText(CfgImage& image, const CfgField& field, std::string_view text) {
    // An equal text returns before any byte changes, so the bytes behind the text, which need not
    // be zero, survive, and an unchanged field stays byte for byte as read.
    if (image[field.offset] == text.size() && FieldText(image, field) == text) return;
    const std::size_t length = std::min(text.size(), field.width);
    image[field.offset] = static_cast<std::uint8_t>(length);
    auto tail = std::copy_n(text.begin(), length, image.begin() + static_cast<std::ptrdiff_t>(field.offset + 1));
    // Zero-filling up to the capacity clears what remains of a longer earlier text.
    std::fill(tail, image.begin() + static_cast<std::ptrdiff_t>(field.offset + 1 + field.width), std::uint8_t{0});
}

std::span<const std::uint8_t> FieldBytes(const CfgImage& image, const CfgField& field) {
    return std::span(image).subspan(field.offset, field.width);
}

std::span<std::uint8_t> FieldBytes(CfgImage& image, const CfgField& field) {
    return std::span(image).subspan(field.offset, field.width);
}

}  // namespace mrv
