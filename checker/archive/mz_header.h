#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace mrv {

// The first fields of a DOS program's header, which say how long the
// program image is; a self-extracting archive is appended behind it.
struct MzHeader {
    static constexpr std::size_t kSize = 6;
    static constexpr std::uint32_t kPageBytes = 512;
    struct Offset {
        static constexpr std::size_t Signature = 0;      // "MZ" (not required)
        static constexpr std::size_t LastPageBytes = 2;  // bytes used in the last page, 0 = all
        static constexpr std::size_t Pages = 4;          // 512-byte pages, the last one counted in full
    };
    static_assert(Offset::Pages + 2 == kSize);
    std::array<std::uint8_t, 2> signature{};
    std::uint16_t last_page_bytes = 0;
    std::uint16_t pages = 0;

    // Nothing when fewer than kSize bytes are given.
    static std::optional<MzHeader> Decode(std::span<const std::uint8_t> bytes);
    // Where the program image ends, as DOS computes it in 32 bits: pages x
    // 512 when the last page is full, else (pages - 1) x 512 + the bytes of
    // the last page.
    std::uint32_t ImageEnd() const;
};

}  // namespace mrv
