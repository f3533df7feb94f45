#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_str.h"

namespace mrv {

// The file database of a RemoteAccess 2.00 file area n: FDB<n>.IDX (names),
// FDB<n>.HDR (file headers) and FDB<n>.TXT (description texts). Record k of
// the IDX file and record k of the HDR file describe the same file.
//
// A description pointer is a byte offset into the TXT file; -1 (any
// negative value) stands for "no description", and 0 is the first text of
// the file, as RemoteAccess keeps them.
constexpr std::int32_t kNoDescription = -1;

// An index record: the name RemoteAccess searches, the upload date and the
// description pointer. The keyword CRCs are kept as they are.
struct FdbIdxRecord {
    static constexpr std::size_t kSize = 41;
    struct Offset {
        static constexpr std::size_t Name = 0;
        static constexpr std::size_t UploadDate = 13;
        static constexpr std::size_t KeywordCrcs = 17;
        static constexpr std::size_t LongDescPtr = 37;
    };
    ShortStr<12> Name;
    std::uint32_t UploadDate = 0;  // packed DOS date and time
    std::array<std::uint8_t, 20> KeywordCrcs{};
    std::int32_t LongDescPtr = kNoDescription;

    static std::optional<FdbIdxRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(FdbIdxRecord::Offset::UploadDate == ShortStr<12>::kFieldSize);
static_assert(FdbIdxRecord::Offset::LongDescPtr + 4 == FdbIdxRecord::kSize);

// A file header record.
struct FdbHdrRecord {
    static constexpr std::size_t kSize = 194;
    static constexpr std::uint8_t kDeleted = 0x01;
    static constexpr std::uint8_t kMissing = 0x20;
    struct Offset {
        static constexpr std::size_t Name = 0;
        static constexpr std::size_t Size = 13;
        static constexpr std::size_t Crc32 = 17;
        static constexpr std::size_t Uploader = 21;
        static constexpr std::size_t UploadDate = 57;
        static constexpr std::size_t FileDate = 61;
        static constexpr std::size_t LastDl = 65;
        static constexpr std::size_t TimesDl = 69;
        static constexpr std::size_t Attrib = 71;
        static constexpr std::size_t Middle = 72;  // password, keywords, cost
        static constexpr std::size_t LongDescPtr = 170;
        static constexpr std::size_t FreeSpace = 174;
    };
    ShortStr<12> Name;
    std::uint32_t Size = 0;
    std::uint32_t Crc32 = 0;
    ShortStr<35> Uploader;
    std::uint32_t UploadDate = 0;
    std::uint32_t FileDate = 0;
    std::uint32_t LastDl = 0;
    std::uint16_t TimesDl = 0;
    std::uint8_t Attrib = 0;  // kDeleted, kMissing, ...
    std::array<std::uint8_t, Offset::LongDescPtr - Offset::Middle> middle{};
    std::int32_t LongDescPtr = kNoDescription;
    std::array<std::uint8_t, kSize - Offset::FreeSpace> free_space{};

    static std::optional<FdbHdrRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(FdbHdrRecord::Offset::Uploader + ShortStr<35>::kFieldSize == FdbHdrRecord::Offset::UploadDate);
static_assert(FdbHdrRecord::Offset::LongDescPtr + 4 == FdbHdrRecord::Offset::FreeSpace);

// The database files of area n under the file base directory (with its
// trailing backslash): "IDX\FDB<n>.IDX", "HDR\FDB<n>.HDR", "TXT\FDB<n>.TXT".
struct FdbPaths {
    std::string idx, hdr, txt;
};
FdbPaths FdbPathsOf(std::string_view fdb_dir, int area);

// A description as it is appended to the TXT file: each line followed by
// CR LF when fill is 0, otherwise filled with blanks to fill characters
// (one blank behind a line that long or longer) without a line end; one NUL
// byte after the last line.
std::string EncodeDescription(const std::vector<std::string>& lines, std::uint8_t fill);

// The description that starts at offset in the TXT bytes: lines up to the
// NUL byte (or the end), ended by CR LF, or of fill characters each where
// the text has no line ends. At most max_lines lines of at most max_width
// characters, trailing blanks removed, and no more than a description can
// hold is looked at. Nothing for a pointer that is negative or beyond the
// text.
std::optional<std::vector<std::string>> DecodeDescription(std::span<const std::uint8_t> txt, std::int64_t offset,
                                                          std::uint8_t fill, std::size_t max_lines,
                                                          std::size_t max_width);

// The most bytes one description may take: 20 lines of 255 characters and
// their ends.
constexpr std::size_t kMaxDescriptionBytes = 20 * 257 + 1;

}  // namespace mrv
