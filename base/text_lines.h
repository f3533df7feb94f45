#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mrv {

// One line of a text file held in memory. `raw` is the line as it stands in
// the file, its line end included (none on a last line without one); `text`
// is the line without its line end. Both view the buffer they were split
// from.
struct TextLine {
    std::string_view text;
    std::string_view raw;
    std::size_t offset = 0;  // where the line begins in the buffer
};

// The whole lines of a buffer: an LF ends a line, a CR right before it
// belongs to the line end. A line is never split, whatever its length, so
// that writing every `raw` back gives the buffer byte for byte.
std::vector<TextLine> WholeLines(std::string_view bytes);

// The longest line a DOS line reader takes in one piece.
inline constexpr std::size_t kDosLineMax = 255;

// A line the checker composes for a list that DOS programs read: CR, LF,
// NUL and the DOS end-of-file mark 1Ah become blanks, so the text stays one
// line to every reader, and it is cut to kDosLineMax characters, so no
// reader takes its tail for a line of its own.
std::string DosListLine(std::string_view text);

}  // namespace mrv
