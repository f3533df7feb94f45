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

// The records of an Ezycom 1.02 board that its base mode reads and writes
// besides FILES.EZY and CONSTANT.EZY. Each keeps every byte it does not name,
// so a record read and written back changes only what was set.

// CONFIG.EZY: the directories of the per-area file lists and of FFIDX.EZY.
struct ConfigEzyRecord {
    static constexpr std::size_t kSize = 6144;
    static constexpr std::string_view kFileName = "CONFIG.EZY";

    struct Offset {
        static constexpr std::size_t Before = 0;
        static constexpr std::size_t BaseDir = 513;
        static constexpr std::size_t Between = 593;
        static constexpr std::size_t IndexDir = 1184;
        static constexpr std::size_t Rest = 1264;
    };

    std::array<std::uint8_t, Offset::BaseDir> before{};
    ShortStr<79> BaseDir;  // a DOS path: at most 79 characters are taken
    std::array<std::uint8_t, Offset::IndexDir - Offset::Between> between{};
    ShortStr<79> IndexDir;
    std::array<std::uint8_t, kSize - Offset::Rest> rest{};

    static std::optional<ConfigEzyRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(ConfigEzyRecord::Offset::Between == ConfigEzyRecord::Offset::BaseDir + ShortStr<79>::kFieldSize);
static_assert(ConfigEzyRecord::Offset::Rest == ConfigEzyRecord::Offset::IndexDir + ShortStr<79>::kFieldSize);

// FILEPATH.EZY: record n is download path number n (from 1).
struct FilePathEzyRecord {
    static constexpr std::size_t kSize = 79;
    static constexpr std::string_view kFileName = "FILEPATH.EZY";
    static constexpr std::size_t kMaxPath = 60;  // characters of a path kept
    static constexpr std::uint8_t kUnused = 0x01;

    struct Offset {
        static constexpr std::size_t Path = 0;
        static constexpr std::size_t Flags = 78;
    };

    ShortStr<77> Path;
    std::uint8_t Flags = 0;

    static std::optional<FilePathEzyRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(FilePathEzyRecord::Offset::Flags == FilePathEzyRecord::Offset::Path + ShortStr<77>::kFieldSize);
static_assert(FilePathEzyRecord::Offset::Flags + 1 == FilePathEzyRecord::kSize);

// One file of an area's list (AREAd\FILEnnn.BBS).
struct EzyListRecord {
    static constexpr std::size_t kSize = 110;
    static constexpr std::uint8_t kChecked = 0x01;       // checked by this program
    static constexpr std::uint8_t kNotToCheck = 0x04 | 0x20;

    struct Offset {
        static constexpr std::size_t FileName = 0;
        static constexpr std::size_t Description = 13;
        static constexpr std::size_t Size = 64;
        static constexpr std::size_t Between = 68;
        static constexpr std::size_t Flags = 70;
        static constexpr std::size_t Rest = 71;
    };

    ShortStr<12> FileName;
    ShortStr<50> Description;
    std::uint32_t Size = 0;
    std::array<std::uint8_t, Offset::Flags - Offset::Between> between{};
    std::uint8_t Flags = 0;
    std::array<std::uint8_t, kSize - Offset::Rest> rest{};

    static std::optional<EzyListRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(EzyListRecord::Offset::Description == EzyListRecord::Offset::FileName + ShortStr<12>::kFieldSize);
static_assert(EzyListRecord::Offset::Size == EzyListRecord::Offset::Description + ShortStr<50>::kFieldSize);
static_assert(EzyListRecord::Offset::Between == EzyListRecord::Offset::Size + 4);
static_assert(EzyListRecord::Offset::Rest == EzyListRecord::Offset::Flags + 1);

// FFIDX.EZY: the board's index of every file name.
struct FfidxRecord {
    static constexpr std::size_t kSize = 16;
    static constexpr std::string_view kFileName = "FFIDX.EZY";
    static constexpr std::size_t kNameWidth = 8;  // the base name, filled with blanks

    struct Offset {
        static constexpr std::size_t Key = 0;
        static constexpr std::size_t Area = 13;
        static constexpr std::size_t Status = 15;
    };

    ShortStr<12> Key;
    std::uint16_t Area = 0;
    std::uint8_t Status = 0;  // 0: a valid entry

    static std::optional<FfidxRecord> Decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> Encode() const;
};
static_assert(FfidxRecord::Offset::Area == FfidxRecord::Offset::Key + ShortStr<12>::kFieldSize);
static_assert(FfidxRecord::Offset::Status + 1 == FfidxRecord::kSize);

// The download paths of FILEPATH.EZY by number; every record of the file
// is served (the board may have more than the 1024 paths a DOS table held).
struct EzyPathTable {
    std::vector<std::optional<std::string>> paths;  // [n - 1]: path number n
    // The number of a last record the file ends inside; it is left out.
    std::optional<std::size_t> torn_record;

    // The path of number n, when there is one.
    std::optional<std::string> path(std::size_t number) const;
};
EzyPathTable ParseEzyPathTable(std::span<const std::uint8_t> bytes);

// The file name of a list record split at its first dot into the base name
// (at most 8 characters) and the extension with its dot (at most 4). A name
// without a dot is a base name with an empty extension.
struct EzyFileName {
    std::string name;
    std::string ext;
};
EzyFileName SplitEzyFileName(std::string_view file_name);

// The list of area n below the list directory: "AREA" + d + "\FILE" + nnn +
// ".BBS", d = (n + 99) div 100, nnn at least three digits.
std::string EzyListName(unsigned area);

// The FFIDX.EZY key of a file: the base name filled with blanks to 8
// characters, then the extension.
std::string FfidxKey(std::string_view name, std::string_view ext);

// Whether a stored key names the same file as key. Blanks and NUL bytes at
// the end of either are no characters: a key filled to 12 characters with
// either matches the unfilled one.
bool FfidxKeyMatches(const ShortStr<12>& stored, std::string_view key);

// The record number (from 0) of the first valid index entry with that key
// among the whole records of the bytes.
std::optional<std::size_t> FindFfidxEntry(std::span<const std::uint8_t> index, std::string_view key);

// Gives a key a new extension: the characters from the ninth on become the
// extension, the length byte counts the base name and the extension, and
// the key bytes behind the extension hold NUL (no character), so that no
// character of a longer old extension stays behind.
void SetFfidxExtension(ShortStr<12>& key, std::string_view ext);

}  // namespace mrv
