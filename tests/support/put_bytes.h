#pragma once

// Header-only: little-endian numbers and a length-prefixed text put into the
// bytes of a record that a test makes from its layout.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mrv::test {

inline void PutU16(std::string& bytes, std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
}
inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutPascal(std::string& bytes, std::size_t at, std::string_view text) {
    bytes[at] = static_cast<char>(text.size());
    bytes.replace(at + 1, text.size(), text);
}

}  // namespace mrv::test
