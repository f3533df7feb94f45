#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// The text of an archive's own description file (FILE_ID.DIZ, DESC.SDI) and
// of the FILE_ID.DIZ the checker writes: pure functions over bytes, so that
// every path through them can be tested and fuzzed without files.

inline constexpr std::size_t kDizLines = 20;       // description lines a file base takes
inline constexpr std::size_t kDizLineMax = 255;     // characters of one line, as DOS reads it
inline constexpr std::size_t kDizReadMax = 16384;   // bytes read from a description file
inline constexpr std::size_t kDizSourceLinesMax = 200;  // lines looked at (dropped ones count)

// The bytes of a description file as CP437. A file of well-formed UTF-8 with
// at least one multi-byte sequence was written on a modern system: it is
// converted, a leading byte-order mark dropped and every character CP437
// lacks becoming "?". Anything else is taken as the CP437 it is. `cut` says
// the bytes are the head of a longer file, so a sequence broken off at the
// end does not count against UTF-8.
std::string DizTextAsCp437(std::string_view bytes, bool cut);

// CP437 text split into lines as a DOS text read takes them: CR LF, LF and a
// lone CR end a line; a line longer than kDizLineMax characters is cut there
// and the rest of it skipped; NUL bytes become blanks, so that no line holds
// a NUL, CR or LF. At most max_lines lines.
std::vector<std::string> DizSourceLines(std::string_view cp437, std::size_t max_lines = kDizSourceLinesMax);

// The high-bit filter: with `on`, every character above 127 that `keep` does
// not hold becomes a blank, and a line left with blanks only becomes empty.
// True when a character was replaced.
bool FilterHiBit(std::string& line, bool on, std::string_view keep);

struct DizReadRules {
    bool filter = false;        // HiBitFilter
    std::string keep;           // HiBitKeep
    bool trim_first = false;    // the first line loses its leading and trailing blanks
};

// The 20 description lines taken from the source lines: every 1Ah removed,
// every other control character (below 20h) a blank, filtered, a line the filter emptied dropped (the next one takes its
// place), the first line trimmed when the rules ask; empty lines after the
// source's end.
std::array<std::string, kDizLines> DescriptionLines(const std::vector<std::string>& source, const DizReadRules& rules);

// The first line that is not empty after the filter (1Ah removed), or "".
std::string FirstDescriptionLine(const std::vector<std::string>& source, const DizReadRules& rules);

// The lines of a FILE_ID.DIZ made from a file-base description: the lines up
// to the last non-empty one that `is_ok` accepts (dummy descriptions are left
// out), a generated picture or module description in place of a description
// of one line or none, and the tag line after them unless the description
// has 20 lines, its last line holds the tag already or no line was taken.
// Empty when nothing is to be written.
std::vector<std::string> PreparedDizLines(const std::array<std::string, kDizLines>& base_desc,
                                          std::string_view pic_desc, std::string_view tag,
                                          const std::function<bool(const std::string&)>& is_ok);

}  // namespace mrv
