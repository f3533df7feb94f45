/*
 * Trimming helpers. TrimBlanks returns a view into the caller's text, so that text must outlive
 * the result.
 */
#include "base/blank_trim.h"

namespace mrv {

std::string TrimLeft(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string_view TrimBlanks(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    // A non-blank exists here, so find_last_not_of cannot be npos.
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace mrv
