#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace mrv {

// A ZIP cut out of a self-extracting program. Makers of such programs
// differ: some append the ZIP as it is (its offsets count from the ZIP's
// first byte), others (zip -A, later PKWARE tools) count the offsets from
// the program's first byte, so that the program itself reads as a ZIP. Cut
// out, the second kind points behind its own headers, and its offsets are
// moved back by the bytes cut away. Only the central directory and its end
// record carry offsets.

// The end-of-central-directory record, found as ZIP readers find it (its
// comment reaching to the end of the file) in the last bytes of a file of
// file_size bytes; tail holds those last bytes.
struct ZipEnd {
    static constexpr std::size_t kSize = 22;
    struct Offset {
        static constexpr std::size_t Signature = 0;         // "PK\5\6"
        static constexpr std::size_t DirectorySize = 12;
        static constexpr std::size_t DirectoryOffset = 16;
        static constexpr std::size_t CommentLength = 20;
    };
    static_assert(Offset::CommentLength + 2 == kSize);
    std::uint64_t position = 0;  // of the record in the file
    std::uint32_t directory_size = 0;
    std::uint32_t directory_offset = 0;

    static std::optional<ZipEnd> Find(std::span<const std::uint8_t> tail, std::uint64_t file_size);
    // The bytes the offsets are too large by: 0 when they count from the
    // ZIP's own start; nothing when they fit neither reading (or ZIP64).
    std::optional<std::uint32_t> Excess(std::uint32_t cut_bytes) const;
};

// Moves every local-header offset of a central directory back by cut_bytes.
// False, and nothing changed, when the directory does not read as one (a
// header cut short, a wrong signature, an offset below cut_bytes or a ZIP64
// marker).
bool RebaseCentralDirectory(std::span<std::uint8_t> directory, std::uint32_t cut_bytes);

}  // namespace mrv
