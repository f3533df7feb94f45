/*
 * Splits a buffer into lines that keep their raw bytes, and makes single-line entries for DOS
 * lists.
 */
#include "base/text_lines.h"

namespace mrv {

std::vector<TextLine> WholeLines(std::string_view bytes) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        const std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
        std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        // Only a CR right before an LF is dropped, and only from `text`: "ab\r\n" gives text "ab"
        // and raw of all four bytes.
        if (lf != std::string_view::npos && end > pos && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.substr(pos, end - pos), bytes.substr(pos, next - pos), pos});
        pos = next;
    }
    return lines;
}

std::string DosListLine(std::string_view text) {
    std::string line(text.substr(0, kDosLineMax));
    for (char& c : line) {
        if (c == '\r' || c == '\n' || c == '\0' || c == '\x1A') c = ' ';
    }
    return line;
}

}  // namespace mrv
