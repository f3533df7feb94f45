#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mrv {

class DosFileSystem;

// CONSTANT.EZY of Ezycom 1.02: one record; only the number of file areas is
// used, the other bytes are kept as they are.
struct ConstantEzyRecord {
    static constexpr std::size_t kSize = 512;
    static constexpr std::string_view kFileName = "CONSTANT.EZY";

    struct Offset {
        static constexpr std::size_t Before = 0;
        static constexpr std::size_t MaxAreas = 161;
        static constexpr std::size_t Rest = 163;
    };
    static constexpr std::size_t kRestSize = kSize - Offset::Rest;

    std::array<std::uint8_t, Offset::MaxAreas> before{};
    std::uint16_t MaxAreas = 0;
    std::array<std::uint8_t, kRestSize> rest{};

    // Nothing unless the bytes are exactly one record.
    static std::optional<ConstantEzyRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;

    friend bool operator==(const ConstantEzyRecord&, const ConstantEzyRecord&) = default;
};

static_assert(ConstantEzyRecord::Offset::Rest == ConstantEzyRecord::Offset::MaxAreas + 2);
static_assert(ConstantEzyRecord::Offset::Rest + ConstantEzyRecord::kRestSize == ConstantEzyRecord::kSize);

// The number of file areas in CONSTANT.EZY (a DOS path): the first record's
// word. Nothing when the file cannot be opened or read, or is shorter than
// one record.
std::optional<std::uint16_t> ReadEzyMaxAreas(std::string_view dos_path, DosFileSystem& fs);

}  // namespace mrv
