#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/short_str.h"

namespace mrv {

// The bytes of a text held in a std::string, as the record and file calls
// take them.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bounds-checked little-endian reads over a record's bytes. A read past the
// end yields zeros and marks the reader failed, so a decoder reads all of its
// fields and checks ok() once at the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    void bytes(std::span<std::uint8_t> out);

    template <std::size_t N>
    ShortStr<N> short_str() {
        std::array<std::uint8_t, N + 1> field{};
        bytes(field);
        ShortStr<N> s;
        s.set_raw(field);
        return s;
    }

    void seek(std::size_t offset);
    void skip(std::size_t count) { seek(pos_ + count); }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }
    bool ok() const { return ok_; }

private:
    bool take(std::size_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace mrv
