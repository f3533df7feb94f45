/*
 * Substitutes numbered placeholders in one left-to-right pass. Inserted values are not scanned
 * again, so a value holding "%1" stays literal.
 */
#include "base/fill_in.h"

namespace mrv {

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next == '%') {
            out.push_back('%');
            ++i;
        } else if (text[i] == '%' && next >= '1' && next <= '9') {
            const auto index = static_cast<std::size_t>(next - '1');
            // A number past the supplied values, such as %3 with two values, is dropped from the
            // output; "%0" is copied as it stands.
            if (index < values.size()) out += values.begin()[index];
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace mrv
