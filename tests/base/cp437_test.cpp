/*
 * Tests converting between CP437 bytes and Unicode in both directions. It covers the bytes of the
 * texts' umlauts, a round trip for every nonzero byte, control bytes kept or drawn as glyphs, and
 * the refusal of malformed UTF-8 or characters CP437 lacks.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(Cp437, GermanTextBytes) {
    // The bytes of the programs' German texts.
    EXPECT_EQ(Cp437ToUtf8("\x84\x94\x81\xE1\x8E\x9A\xFE"), "äöüßÄÜ■");
    EXPECT_EQ(Utf8ToCp437("Prüfung ■"), std::string("Pr\x81" "fung \xFE"));
}

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
    // Byte 0 is left out, and every byte from 1 to 255 must come back as itself.
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, b);
    }
}

TEST(Cp437, ControlBytesKeptInTextShownAsGlyphsOnScreen) {
    EXPECT_EQ(Cp437ToUtf8("a\r\n\x01"), "a\r\n\x01");
    EXPECT_EQ(Cp437ToUtf8("\x01\x7F", Controls::AsGlyphs), "☺⌂");
}

TEST(Cp437, RefusesBadUtf8AndMissingCharacters) {
    EXPECT_FALSE(Utf8ToCp437("\xC3").has_value());          // cut short
    EXPECT_FALSE(Utf8ToCp437("\xC0\xAF").has_value());      // overlong
    EXPECT_FALSE(Utf8ToCp437("\xED\xA0\x80").has_value());  // surrogate
    EXPECT_FALSE(Utf8ToCp437("€").has_value());             // not in CP437
}

}  // namespace
}  // namespace mrv
