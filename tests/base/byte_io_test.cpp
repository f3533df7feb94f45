/*
 * Tests ByteReader and ByteWriter on little-endian integers at unaligned offsets, on overruns that
 * clear ok() instead of going past the buffer, and on length-prefixed ShortStr fields written by
 * one and read back by the other.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace mrv {
namespace {

TEST(ByteReader, ReadsLittleEndianAtOddOffsets) {
    // Five bytes so that the wide reads sit unaligned.
    const std::vector<std::uint8_t> bytes{0x01, 0x34, 0x12, 0x78, 0x56};
    ByteReader r(bytes);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u16(), 0x5678);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
    r.seek(1);
    // From offset 1 the bytes 34 12 78 56, read little-endian, give 0x56781234 and end the buffer,
    // so the next read fails and yields 0.
    EXPECT_EQ(r.u32(), 0x56781234u);
    EXPECT_EQ(r.i16(), 0);  // past the end
    EXPECT_FALSE(r.ok());
}

TEST(ByteReader, ShortStrFieldOneByteShortFails) {
    const std::vector<std::uint8_t> bytes{3, 'a', 'b'};
    ByteReader r(bytes);
    // A length byte of 3 with only two bytes after it fails as a whole rather than giving "ab".
    auto s = r.short_str<3>();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(s.empty());
}

TEST(ByteWriter, WritesLittleEndianAndRefusesOverflow) {
    std::array<std::uint8_t, 7> buf{};
    ByteWriter w(buf);
    w.u8(0xAA);
    w.u16(0x1234);
    w.u32(0xDEADBEEF);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(buf, (std::array<std::uint8_t, 7>{0xAA, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE}));
    w.u8(1);
    EXPECT_FALSE(w.ok());
}

TEST(ByteIo, ShortStrRoundTrip) {
    std::array<std::uint8_t, 9> buf{};
    ByteWriter w(buf);
    w.short_str(ShortStr<8>("MRV"));
    ByteReader r(buf);
    EXPECT_EQ(r.short_str<8>().view(), "MRV");
}

}  // namespace
}  // namespace mrv
