/*
 * Recognises, reads and imitates the continuation lines of a FILES.BBS entry; all three functions
 * share Indent, which measures the leading blanks and tabs.
 */
#include "checker/bases/continuation_lines.h"

namespace mrv {

namespace {

// Where the text of a line starts behind its leading blanks and tabs.
std::size_t Indent(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? line.size() : first;
}

}  // namespace

bool IsContinuationLine(std::string_view line, char marker) {
    const std::size_t indent = Indent(line);
    if (indent == line.size()) return false;  // empty, or blanks alone
    // "  text" and "+more" both continue an entry, while "FOO.ZIP" in column 1 does not.
    return line[indent] == marker || indent > 0;
}

std::string ContinuationText(std::string_view line, char marker) {
    std::size_t from = Indent(line);
    // Only one marker is removed, and any blank behind it stays part of the text.
    if (from < line.size() && line[from] == marker) ++from;
    return std::string(line.substr(from));
}

std::string ContinuationPrefix(std::string_view first_continuation, char marker) {
    // A line that is no continuation, such as an empty one, gives the default, e.g. " +".
    if (!IsContinuationLine(first_continuation, marker)) return std::string(" ") + marker;
    const std::size_t indent = Indent(first_continuation);
    if (first_continuation[indent] != marker) return std::string(first_continuation.substr(0, indent));
    const std::size_t behind = indent + 1;
    const bool blank_behind = behind < first_continuation.size() && first_continuation[behind] == ' ';
    // "  + more" gives "  + ", and "  +more" gives "  +".
    return std::string(first_continuation.substr(0, behind + (blank_behind ? 1 : 0)));
}

}  // namespace mrv
