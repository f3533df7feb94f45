/*
 * Tests small text helpers: upper-casing of ASCII only, integer text within the 32-bit signed
 * range, fixed-width lower-case hex, NUL-terminated bytes cut to 255, setting and reading bits in
 * a byte, heap strings where empty text is a null block, and space trimming.
 */
#include "base/string_helpers.h"

#include <vector>

#include <gtest/gtest.h>

#include "base/blank_trim.h"
#include "base/heap_string.h"

namespace mrv {
namespace {

TEST(StringHelpers, UpCaseAsciiLeavesUmlauts) {
    // Bytes above 0x7F keep their value, and only a to z change.
    std::string text = "gr\x81n & s\x84" "ure";
    UpCaseAscii(text);
    EXPECT_EQ(text, "GR\x81N & S\x84" "URE");
    EXPECT_EQ(UpperCase("foo.zip"), "FOO.ZIP");
}

TEST(StringHelpers, IsNumber) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true}, {"123", true}, {"-5", true}, {"+7", true}, {"2147483647", true},
        {"2147483648", false}, {"", false}, {"-", false}, {"1a", false}, {" 1", false},
        {"+-1", false}, {"1.5", false},
    };
    // 2147483647 passes and 2147483648 fails, so the value must fit a 32-bit signed int. One
    // leading sign is allowed, but no blanks, fractions or second sign.
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsNumber(text), expected);
    }
}

TEST(StringHelpers, HexIsLowerCaseWithLeadingZeros) {
    EXPECT_EQ(Hex4(10), "000a");
    EXPECT_EQ(Hex4(0xABCD), "abcd");
    EXPECT_EQ(Hex2(255), "ff");
    EXPECT_EQ(Hex2(3), "03");
}

TEST(StringHelpers, AsciizToShort) {
    const std::vector<std::uint8_t> with_zero{'A', 'B', 0, 'C'};
    EXPECT_EQ(AsciizToShort(with_zero), "AB");
    const std::vector<std::uint8_t> no_zero(300, 'x');
    EXPECT_EQ(AsciizToShort(no_zero).size(), 255u);
}

TEST(StringHelpers, Bits) {
    std::uint8_t flags = 0;
    // Bits are numbered 1 for the low bit up to 8 for the high bit, and 0 or 9 change nothing. So
    // setting 1 and 8 gives 0x81, and GetBit of 9 is 0 even on 0xFF.
    SetBit(flags, 1);
    SetBit(flags, 8);
    SetBit(flags, 0);
    SetBit(flags, 9);
    EXPECT_EQ(flags, 0x81);
    EXPECT_EQ(GetBit(flags, 8), 1);
    EXPECT_EQ(GetBit(flags, 2), 0);
    EXPECT_EQ(GetBit(0xFF, 9), 0);
}

TEST(HeapString, EmptyTextIsNoBlock) {
    HeapString empty = NewHeapString("");
    // Empty text allocates nothing, and freeing the null result is accepted. Freeing a real block
    // also sets the variable back to null.
    EXPECT_EQ(empty, nullptr);
    FreeHeapString(empty);  // accepted
    HeapString s = NewHeapString("FILES.BBS");
    EXPECT_EQ(HeapText(s), "FILES.BBS");
    FreeHeapString(s);
    EXPECT_EQ(s, nullptr);
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

TEST(BlankTrim, SpacesOnTheLeftAndBlanksAtBothEnds) {
    struct Case {
        std::string_view text, left, both;
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b  ", "a b  ", "a b"},
        {"\t 5 \t", "\t 5 \t", "5"},  // only spaces are a list line's blanks
        {"x", "x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // TrimLeft strips only leading spaces, while TrimBlanks strips spaces at both ends.
        EXPECT_EQ(TrimLeft(c.text), c.left);
        EXPECT_EQ(TrimBlanks(c.text), c.both);
    }
}

}  // namespace
}  // namespace mrv
