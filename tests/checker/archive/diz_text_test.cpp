// The description text of FILE_ID.DIZ files, in and out, on bytes alone.
#include "checker/archive/diz_text.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

// Text that is valid UTF-8 is converted to CP437, and anything else is taken as CP437 unchanged.
// With cut true, an unfinished sequence at the end is dropped instead, as a DIZ cut off
// mid-character would leave it.
TEST(DizText, Utf8IsConvertedAndCp437KeptAsItIs) {
    const struct {
        const char* name;
        std::string bytes;
        bool cut;
        std::string cp437;
    } cases[] = {
        {"plain ASCII", "Hello\r\n", false, "Hello\r\n"},
        {"UTF-8 umlauts", "Gr\xC3\xBC\xC3\x9F\x65 \xC3\x84rger", false, "Gr\x81\xE1\x65 \x8Erger"},
        {"UTF-8 box drawing", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", false, "\xC9\xCD\xBB"},
        {"byte-order mark dropped", "\xEF\xBB\xBFTool", false, "Tool"},
        {"no CP437 character: ?", "Euro \xE2\x82\xAC and \xF0\x9F\x98\x80", false, "Euro ? and ?"},
        {"CP437 umlauts stay", "Gr\x81\xE1\x65 \x8Erger", false, "Gr\x81\xE1\x65 \x8Erger"},
        {"CP437 box line stays", "\xC9\xCD\xCD\xBB", false, "\xC9\xCD\xCD\xBB"},
        {"broken sequence: CP437", "\xC3\xBC ok \xC3", false, "\xC3\xBC ok \xC3"},
        {"cut in a sequence: UTF-8", "\xC3\xBC ok \xE2\x95", true, "\x81 ok "},
        {"overlong: CP437", "\xC0\xAF", false, "\xC0\xAF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DizTextAsCp437(c.bytes, c.cut), c.cp437);
    }
}

TEST(DizText, LinesEndAsDosReadsThemAndHoldNoLineEndOrNul) {
    using Lines = std::vector<std::string>;
    // CR LF, a lone LF and a lone CR each end a line. A final line end gives no empty line after
    // it, but an empty line between two others is kept.
    EXPECT_EQ(DizSourceLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(DizSourceLines("a\r\n"), (Lines{"a"}));
    EXPECT_EQ(DizSourceLines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
    // A NUL inside a line becomes a blank.
    EXPECT_EQ(DizSourceLines(std::string("x\0y", 3)), (Lines{"x y"}));
    // A line longer than DOS reads is cut, its rest skipped.
    const auto lines = DizSourceLines(std::string(300, 'x') + "\r\nnext");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(kDizLineMax, 'x'));
    EXPECT_EQ(lines[1], "next");
    // The second argument limits how many lines are read.
    EXPECT_EQ(DizSourceLines("1\n2\n3\n4", 2), (Lines{"1", "2"}));
}

TEST(DizText, TheHighBitFilter) {
    // High-bit bytes the filter leaves alone; every other byte with the high bit set counts as box
    // drawing.
    const std::string keep = "\x84\x8E\x94\x99\x81\x9A\xE1";
    const struct {
        const char* name;
        bool on;
        std::string line;
        std::string after;
        bool changed;
    } cases[] = {
        {"off: nothing changes", false, "\xC9\xCD\xBB", "\xC9\xCD\xBB", false},
        {"box line and blanks: emptied", true, " \xC9\xCD \xBB ", "", true},
        {"umlauts and sharp s stay", true, "Gr\x81\xE1\x65 \x84rger", "Gr\x81\xE1\x65 \x84rger", false},
        {"a frame around words", true, "\xBA Tool \xBA", "  Tool  ", true},
        {"blanks alone are no change", true, "   ", "   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        EXPECT_EQ(FilterHiBit(line, c.on, keep), c.changed);
        EXPECT_EQ(line, c.after);
    }
}

TEST(DizText, DescriptionLinesFromTheSource) {
    DizReadRules rules;
    rules.filter = true;
    rules.keep = "\x84\x81\xE1";
    rules.trim_first = true;
    // With trim_first, the first line loses its blanks at both ends. The \xC4 line is emptied by
    // the filter and dropped, so the next line moves up with its trailing blanks. The Ctrl-Z after
    // "end" goes, and unused lines are empty.
    const auto lines = DescriptionLines({"  Super Tool 1.0  ", "\xC4\xC4\xC4 \xC4\xC4", "F\x81r Gro\xE1 und klein  ", "end\x1A"}, rules);
    EXPECT_EQ(lines[0], "Super Tool 1.0");
    EXPECT_EQ(lines[1], "F\x81r Gro\xE1 und klein  ");  // the box line dropped, the next one in its place
    EXPECT_EQ(lines[2], "end");
    for (std::size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i], "");

    // Filter off: blanks stay, boxes too; 25 lines give the first 20.
    std::vector<std::string> many;
    for (int i = 1; i <= 25; ++i) many.push_back(" line " + std::to_string(i));
    const auto twenty = DescriptionLines(many, DizReadRules{});
    EXPECT_EQ(twenty[0], " line 1");
    EXPECT_EQ(twenty[19], " line 20");

    // Box, empty and Ctrl-Z lines are skipped, and the first real line comes back with its leading
    // blanks. A source with nothing else gives an empty string.
    EXPECT_EQ(FirstDescriptionLine({"\xC9\xCD\xBB", "", "\x1A", "  Tool"}, rules), "  Tool");
    EXPECT_EQ(FirstDescriptionLine({"\xC9\xCD\xBB"}, rules), "");
}

TEST(DizText, PreparedLinesWithTheTag) {
    const std::string tag = "This DIZ was inserted by Morvante :)";
    const auto all_ok = [](const std::string&) { return true; };
    std::array<std::string, kDizLines> desc{};
    using Lines = std::vector<std::string>;

    // No description and no generated line give nothing, not even the tag. A generated line alone
    // gets the tag after it.
    EXPECT_EQ(PreparedDizLines(desc, "", tag, all_ok), Lines{});
    EXPECT_EQ(PreparedDizLines(desc, "(640x480x256)", tag, all_ok), (Lines{"(640x480x256)", tag}));

    desc[0] = "A tool";
    desc[2] = "for all";  // an empty line inside stays
    EXPECT_EQ(PreparedDizLines(desc, "", tag, all_ok), (Lines{"A tool", "", "for all", tag}));
    EXPECT_EQ(PreparedDizLines(desc, "", "", all_ok), (Lines{"A tool", "", "for all"}));

    // The tag stands in the last line already: no second one.
    desc[2] = "for all - " + tag;
    EXPECT_EQ(PreparedDizLines(desc, "", tag, all_ok).back(), desc[2]);

    // 19 lines get the tag as line 20; 20 lines get none.
    for (std::size_t i = 0; i < 19; ++i) desc[i] = "line " + std::to_string(i + 1);
    const auto nineteen = PreparedDizLines(desc, "", tag, all_ok);
    ASSERT_EQ(nineteen.size(), 20u);
    EXPECT_EQ(nineteen[19], tag);
    desc[19] = "line 20";
    EXPECT_EQ(PreparedDizLines(desc, "", tag, all_ok).size(), 20u);
    EXPECT_EQ(PreparedDizLines(desc, "", tag, all_ok).back(), "line 20");

    // A generated description replaces a one-line description only.
    std::array<std::string, kDizLines> one{};
    one[0] = "Old text";
    // A one-line description is replaced by the generated one, then the tag follows.
    EXPECT_EQ(PreparedDizLines(one, "Space Debris S:31 P:42  180k", tag, all_ok),
              (Lines{"Space Debris S:31 P:42  180k", tag}));

    // Dummy descriptions are left out; nothing left, no tag.
    const auto no_dummy = [](const std::string& l) { return l.find("DUMMY") == std::string::npos; };
    one[0] = "a DUMMY text";
    // The predicate drops every line it rejects; with nothing left, the tag is not added either.
    EXPECT_EQ(PreparedDizLines(one, "", tag, no_dummy), Lines{});
}

}  // namespace
}  // namespace mrv
