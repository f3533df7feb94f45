/*
 * Reads and writes NUL-terminated text fields at fixed offsets in a record span. Reads return a
 * view into the record itself.
 */
#include "base/c_string_field.h"

#include <algorithm>

namespace mrv {

std::string_view CStringField(std::span<const std::uint8_t> record, std::size_t offset) {
    if (offset >= record.size()) return {};
    // The NUL search covers 255 bytes or up to the record's end, whichever is shorter: offset 10
    // in a 100-byte record searches 90 bytes.
    const auto window = record.subspan(offset, std::min(kCStringWindow, record.size() - offset));
    const auto nul = std::find(window.begin(), window.end(), std::uint8_t{0});
    if (nul == window.end()) return {};
    return {reinterpret_cast<const char*>(window.data()), static_cast<std::size_t>(nul - window.begin())};
}

bool PutCStringField(std::span<std::uint8_t> record, std::size_t offset, std::size_t width, std::string_view text) {
    if (offset >= record.size() || width == 0) return false;
    width = std::min(width, record.size() - offset);
    // Leaves room for the NUL: width 8 and text "ABCDEFGHIJ" write 7 letters and a NUL at
    // offset+7.
    const std::size_t n = std::min(text.size(), width - 1);
    std::copy_n(text.begin(), n, record.begin() + static_cast<std::ptrdiff_t>(offset));
    record[offset + n] = 0;
    return true;
}

}  // namespace mrv
