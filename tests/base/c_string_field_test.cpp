/*
 * Tests reading NUL-terminated text at an offset in a record, and writing text into a bounded
 * field so that its NUL lands inside both the field and the record.
 */
#include "base/c_string_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mrv {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CStringField, ReadsUpToTheNulWithinItsWindow) {
    std::string near(300, 'a');
    // With the NUL at index 254 the text is 254 bytes long, but at 255 no NUL is found, so the
    // window covers 255 bytes from the offset.
    near[254] = '\0';  // the last byte of the window
    std::string far(300, 'a');
    far[255] = '\0';
    struct Case {
        std::string record;
        std::size_t offset;
        std::string text;
    };
    const Case cases[] = {
        {std::string("AB\0CD\0", 6), 0, "AB"},
        {std::string("AB\0CD\0", 6), 3, "CD"},
        {std::string("AB\0CD", 5), 3, ""},  // no NUL before the record's end
        {std::string("AB", 2), 7, ""},       // offset past the record
        {near, 0, std::string(254, 'a')},
        {far, 0, ""},
    };
    for (const auto& c : cases) {
        const auto bytes = Bytes(c.record);
        EXPECT_EQ(CStringField(bytes, c.offset), c.text) << c.offset;
    }
}

TEST(CStringField, WritingKeepsTheNulInsideTheField) {
    auto bytes = Bytes(std::string(12, 'x'));
    // A 5-byte field at offset 2 holds four characters and the NUL, so "ABCDEFG" becomes "ABCD"
    // and bytes 7 onward stay as they were.
    EXPECT_TRUE(PutCStringField(bytes, 2, 5, "ABCDEFG"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("xxABCD\0xxxxx", 12));
    EXPECT_TRUE(PutCStringField(bytes, 8, 20, "LONGER"));  // the record ends first
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.end()), std::string("LON\0", 4));
    // Offset 12 is the record's end, and a zero-length field has no room even for the NUL, so both
    // writes are refused.
    EXPECT_FALSE(PutCStringField(bytes, 12, 4, "A"));
    EXPECT_FALSE(PutCStringField(bytes, 0, 0, "A"));
}

}  // namespace
}  // namespace mrv
