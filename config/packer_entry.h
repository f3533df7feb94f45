/*
 * Describes one packer-table row both as a struct and as its fixed 420-byte record. Offset gives
 * each field's byte position, the members hold the decoded values, and Decode and Encode convert
 * between the two. The static_asserts tie the last offsets to kSize, so a layout change that
 * breaks the total fails to compile.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/short_str.h"

namespace mrv {

// One row of the packer table; the same 420 bytes in memory and in
// MORVANTE.PKI.
struct PackerEntry {
    // Decode accepts only spans of exactly this length, so changing a field's size means moving
    // every later offset and this total together.
    static constexpr std::size_t kSize = 420;

    // Each string field takes its capacity plus one length byte. For example, Extension
    // (ShortStr<4>) at 173 plus 5 gives UnpackParams at 178, and PackProgram at 13 plus 80 gives
    // UnpackProgram at 93.
    struct Offset {
        static constexpr std::size_t Reserved0 = 0;  // 13 bytes
        static constexpr std::size_t PackProgram = 13;
        static constexpr std::size_t UnpackProgram = 93;
        static constexpr std::size_t Extension = 173;
        static constexpr std::size_t UnpackParams = 178;
        static constexpr std::size_t UnpackDirParams = 209;
        static constexpr std::size_t PackParams = 240;
        static constexpr std::size_t PackDirParams = 271;
        static constexpr std::size_t TestParams = 302;
        static constexpr std::size_t DeleteParams = 318;
        static constexpr std::size_t CommentParams = 334;
        static constexpr std::size_t CommentFilePrefix = 350;
        static constexpr std::size_t ListChar = 366;
        static constexpr std::size_t PackId = 367;
        static constexpr std::size_t SfxMode = 376;
        static constexpr std::size_t EnvLevelParams = 377;
        static constexpr std::size_t Repack = 388;
        static constexpr std::size_t LevelDiskFull = 389;
        static constexpr std::size_t LevelMemLow = 391;
        static constexpr std::size_t LevelSecured = 393;
        static constexpr std::size_t LevelNotFound = 395;
        static constexpr std::size_t LevelPassword = 397;
        static constexpr std::size_t Reserved399 = 399;  // 21 bytes
    };
    static constexpr std::size_t kReserved0Size = 13;
    static constexpr std::size_t kReserved399Size = 21;

    // Holds the 13 bytes before PackProgram as raw bytes; like every member, they take part in the
    // defaulted operator==.
    std::array<std::uint8_t, kReserved0Size> reserved0{};
    ShortStr<79> PackProgram;
    ShortStr<79> UnpackProgram;
    ShortStr<4> Extension;
    ShortStr<30> UnpackParams;
    ShortStr<30> UnpackDirParams;
    ShortStr<30> PackParams;
    ShortStr<30> PackDirParams;
    ShortStr<15> TestParams;
    ShortStr<15> DeleteParams;
    ShortStr<15> CommentParams;
    ShortStr<15> CommentFilePrefix;
    std::uint8_t ListChar = 0;
    ShortStr<8> PackId;  // eight signature bytes, 0 = any byte
    std::uint8_t SfxMode = 0;  // 0 "Nein", 1 "Slow", 2 "Fast"
    ShortStr<10> EnvLevelParams;
    std::uint8_t Repack = 0;   // 0 never, 1 on -AV, 2 always
    // The five levels are 16-bit words of two bytes each, which is why their offsets step by 2
    // from 389 to 397.
    std::uint16_t LevelDiskFull = 0;
    std::uint16_t LevelMemLow = 0;
    std::uint16_t LevelSecured = 0;
    std::uint16_t LevelNotFound = 0;
    std::uint16_t LevelPassword = 0;
    std::array<std::uint8_t, kReserved399Size> reserved399{};

    // A row counts as in use only when it has an extension; its programs and parameters can be
    // filled while this is still false.
    bool active() const { return !Extension.empty(); }

    // Nothing unless the bytes are exactly one row.
    static std::optional<PackerEntry> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const PackerEntry&, const PackerEntry&) = default;
};

// Together with the next assertion, this pins the tail of the layout: the last level word ends at
// 399, and the 21 reserved bytes end exactly at kSize.
static_assert(PackerEntry::Offset::Reserved399 + PackerEntry::kReserved399Size == PackerEntry::kSize);
static_assert(PackerEntry::Offset::LevelPassword + 2 == PackerEntry::Offset::Reserved399);

}  // namespace mrv
