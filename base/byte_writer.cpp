/*
 * Mirrors ByteReader for writing. Each write asks room first, and after one failure every later
 * write is dropped while the bytes already written stay in place.
 */
#include "base/byte_writer.h"

#include <algorithm>

namespace mrv {

bool ByteWriter::room(std::size_t count) {
    // Checking pos_ first keeps the unsigned subtraction from wrapping.
    if (!ok_ || pos_ > bytes_.size() || count > bytes_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

void ByteWriter::u8(std::uint8_t v) {
    if (!room(1)) return;
    bytes_[pos_++] = v;
}

void ByteWriter::u16(std::uint16_t v) {
    if (!room(2)) return;
    bytes_[pos_++] = static_cast<std::uint8_t>(v);
    bytes_[pos_++] = static_cast<std::uint8_t>(v >> 8);
}

void ByteWriter::u32(std::uint32_t v) {
    if (!room(4)) return;
    for (int i = 0; i < 4; ++i) bytes_[pos_++] = static_cast<std::uint8_t>(v >> (8 * i));
}

void ByteWriter::bytes(std::span<const std::uint8_t> in) {
    if (!room(in.size())) return;
    std::copy(in.begin(), in.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ += in.size();
}

void ByteWriter::seek(std::size_t offset) {
    // Unlike ByteReader::seek, a bad offset leaves pos_ where it was.
    if (offset > bytes_.size()) {
        ok_ = false;
        return;
    }
    pos_ = offset;
}

}  // namespace mrv
