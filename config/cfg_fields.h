#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/cfg_record.h"

namespace mrv {

// The configuration record as the bytes of the file.
using CfgImage = std::array<std::uint8_t, CfgRecord::kSize>;

// What a field of the record holds, which decides how it is shown, typed
// and checked.
enum class CfgFieldKind {
    Flag,         // boolean byte: 0 off, 1 on
    Number,       // byte or 16-bit word, 0 .. max
    Choice,       // byte, one of a short list of values
    BitSet,       // BaseFlags: eight named bits
    Char,         // one character
    Text,         // free text
    FileName,     // a file name without directory (FILES.BBS)
    FilePath,     // path and name of an existing file
    LogPath,      // path and name of a file that is created when missing
    DirPath,      // a directory, without trailing backslash
    Drive,        // a drive letter and a colon
    PackerIndex,  // a row of the packer table, 0 = none
    Reserved,     // bytes no program reads, carried through unchanged
};

// One named field of the record, in file order. For texts width is the
// capacity (the length byte not counted), otherwise the bytes the field takes.
struct CfgField {
    std::string_view name;
    CfgFieldKind kind;
    std::size_t offset;
    std::size_t width;
    unsigned max = 0;  // Number: the largest value
    std::span<const std::uint8_t> choices = {};
    bool upper = false;     // text kept in upper case
    bool required = false;  // text that must not be empty
};

// Every field of the record in file order, the reserved ranges included.
std::span<const CfgField> CfgFields();
// The field of that name (any case), or null.
const CfgField* FindCfgField(std::string_view name);

// The names of the BaseFlags bits, lowest bit first.
struct BitName {
    std::string_view name;
    std::uint8_t bit;
};
std::span<const BitName> BaseFlagNames();

// A number field's value (Flag, Number, Choice, BitSet, Char, PackerIndex:
// the byte, or the little-endian word of a two-byte Number).
unsigned FieldNumber(const CfgImage& image, const CfgField& field);
void SetFieldNumber(CfgImage& image, const CfgField& field, unsigned value);

// A text field's length byte as stored, and its text (never reaching past
// the field's capacity).
std::uint8_t FieldLengthByte(const CfgImage& image, const CfgField& field);
std::string FieldText(const CfgImage& image, const CfgField& field);
// Writes the text with zeros behind it. A text equal to the one stored
// leaves the field's bytes as they are. Pre: text fits the capacity.
void SetFieldText(CfgImage& image, const CfgField& field, std::string_view text);

// A reserved range's bytes.
std::span<const std::uint8_t> FieldBytes(const CfgImage& image, const CfgField& field);
std::span<std::uint8_t> FieldBytes(CfgImage& image, const CfgField& field);

constexpr bool IsTextKind(CfgFieldKind kind) {
    switch (kind) {
        case CfgFieldKind::Text:
        case CfgFieldKind::FileName:
        case CfgFieldKind::FilePath:
        case CfgFieldKind::LogPath:
        case CfgFieldKind::DirPath:
        case CfgFieldKind::Drive: return true;
        default: return false;
    }
}

}  // namespace mrv
