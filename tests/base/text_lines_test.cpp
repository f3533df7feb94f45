/*
 * Tests splitting a buffer into lines whose raw bytes, joined in order at their offsets, rebuild
 * the buffer exactly, and tests turning text into a single DOS list line.
 */
#include "base/text_lines.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(TextLines, WholeLinesGiveTheBufferBackByteForByte) {
    const std::string long_line(300, 'x');
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> texts;
    } cases[] = {
        {"empty", "", {}},
        {"CR LF, bare LF, empty line", "one\r\ntwo\n\r\nthree", {"one", "two", "", "three"}},
        {"a lone CR stays in the text", "a\rb\r\n", {"a\rb"}},
        {"a CR at the very end is no line end", "end\r", {"end\r"}},
        {"a long line is one line", long_line + "\r\nnext\r\n", {long_line, "next"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = WholeLines(c.bytes);
        std::string joined;
        std::vector<std::string> texts;
        for (const auto& line : lines) {
            // Each line's offset must equal the bytes taken so far, so no two lines leave a gap or
            // overlap.
            EXPECT_EQ(line.offset, joined.size());
            joined += line.raw;
            texts.emplace_back(line.text);
        }
        EXPECT_EQ(joined, c.bytes);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(TextLines, DosListLinesStayOneLineOfAtMost255) {
    // CR, LF, NUL and the 0x1A byte each become a space, while other control bytes such as ESC and
    // BEL stay. Text longer than 255 bytes is cut to 255.
    EXPECT_EQ(DosListLine(std::string("a\rb\nc\0d\x1A" "e\x1B\x07", 11)), std::string("a b c d e\x1B\x07"));
    EXPECT_EQ(DosListLine(std::string(300, 'y')), std::string(255, 'y'));
    EXPECT_EQ(DosListLine(std::string(255, 'z')), std::string(255, 'z'));
}

}  // namespace
}  // namespace mrv
