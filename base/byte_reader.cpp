/*
 * Implements the reads with a sticky failure flag. Every read first asks take for its byte count,
 * and multi-byte values are assembled low byte first from the current position.
 */
#include "base/byte_reader.h"

#include <algorithm>

namespace mrv {

bool ByteReader::take(std::size_t count) {
    // Once ok_ is false, every later read fails too, even one that would fit, so one short read
    // cannot be masked by later ones.
    if (!ok_ || count > remaining()) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() {
    if (!take(1)) return 0;
    return bytes_[pos_++];
}

std::uint16_t ByteReader::u16() {
    if (!take(2)) return 0;
    const auto v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    // Builds the value from the highest byte down: bytes 78 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
}

void ByteReader::bytes(std::span<std::uint8_t> out) {
    if (!take(out.size())) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), out.size(), out.begin());
    pos_ += out.size();
}

void ByteReader::seek(std::size_t offset) {
    // An offset equal to the size is allowed. Beyond it, the reader fails and parks pos_ at the
    // end, so remaining() is 0.
    if (offset > bytes_.size()) {
        ok_ = false;
        pos_ = bytes_.size();
        return;
    }
    pos_ = offset;
}

}  // namespace mrv
