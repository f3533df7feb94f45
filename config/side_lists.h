#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_str.h"

namespace mrv {

class DosFileSystem;

// One line of the unwanted-CRC list: the CRC as written (8 hex digits) and
// the file size.
struct UnwantedCrc {
    ShortStr<8> crc;
    std::int32_t size = 0;

    friend bool operator==(const UnwantedCrc&, const UnwantedCrc&) = default;
};

// A line as the reader takes it: the size is the text up to the first blank;
// after that blank, leading blanks are skipped and the CRC is the text up to
// the next blank (cut to 8); the rest is ignored. Nothing when the size is
// not a valid number (so a size of eight digits, which leaves no blank before
// the CRC, makes the line unreadable, as it always was).
std::optional<UnwantedCrc> ParseCrcLine(std::string_view line);
// A line as the editor writes it: size left-aligned in 8 columns (a size of
// eight or more digits followed by one blank), the CRC in 8 upper-case hex
// digits, three blanks, the file name in double quotes. Sizes above
// kMaxCrcFileSize do not fit the reader's signed size and are not written.
constexpr std::uint32_t kMaxCrcFileSize = 0x7FFFFFFF;
std::string FormatCrcLine(std::uint32_t size, std::uint32_t crc, std::string_view name);

// Reads home_dir + "MORVANTE.CRC" (not in the editor). Empty when missing.
std::vector<UnwantedCrc> ReadCrcFile(std::string_view home_dir, std::string_view program_name);

// Reads the dummy-description list (not in the editor, not when no list is
// configured): upper-cased lines in file order, empty lines and lines
// starting with ";" left out.
std::vector<std::string> ReadDummyDesc(std::string_view dummy_list, std::string_view program_name);

}  // namespace mrv
