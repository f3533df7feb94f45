#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/short_str.h"

namespace mrv {

// Bounds-checked little-endian writes into a record's bytes. A write past the
// end writes nothing and marks the writer failed.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void bytes(std::span<const std::uint8_t> in);

    template <std::size_t N>
    void short_str(const ShortStr<N>& s) { bytes(s.raw()); }

    void seek(std::size_t offset);
    std::size_t position() const { return pos_; }
    bool ok() const { return ok_; }

private:
    bool room(std::size_t count);

    std::span<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace mrv
