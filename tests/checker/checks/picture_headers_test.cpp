// The picture and module header readers on bytes made from the published
// layouts, and the minimum tests on their descriptions.
#include "checker/checks/picture_headers.h"

#include <gtest/gtest.h>

#include "checker/checks/picture_minimums.h"
#include "checker/state/run_state.h"
#include "tests/support/picture_fixtures.h"

namespace mrv {
namespace {

// Views the string's own storage as unsigned bytes without copying, so the span is valid only
// while that string lives; each use passes it straight into a reader within one expression.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// GifDescriptionOf gives "(width x height x colours)" for a header it accepts and an empty string
// for any other: a different version, a nonzero aspect byte, a header cut to 12 bytes, foreign
// bytes and empty input all end in "".
TEST(PictureHeaders, GifDescriptions) {
    const struct {
        const char* name;
        std::string bytes;
        const char* description;
    } cases[] = {
        {"GIF87a", test::GifFile("GIF87a", 640, 480, 0xF7), "(640x480x256)"},
        {"GIF89a", test::GifFile("GIF89a", 320, 200, 0x80), "(320x200x2)"},
        {"local colour table only", test::GifFile("GIF87a", 1024, 768, 0x03), "(1024x768x16)"},
        {"largest screen", test::GifFile("GIF89a", 65535, 65535, 0x07), "(65535x65535x256)"},
        {"aspect byte not 0", test::GifFile("GIF87a", 640, 480, 0xF7, 49), ""},
        {"another version", test::GifFile("GIF90a", 640, 480, 0xF7), ""},
        {"header cut short", test::GifFile("GIF87a", 640, 480, 0xF7).substr(0, 12), ""},
        {"no GIF at all", "PK\x03\x04 and the rest of a ZIP", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GifDescriptionOf(Bytes(c.bytes)), c.description);
    }
}

// The width comes from the header's corners, Xmax - Xmin + 1: 0..799 gives 800 and 10..329 gives
// 320. The height comes from the adapter class: four planes with Ymax 349 is EGA (350), with Ymax
// 350 or more VGA (480), and 8 bits in one plane is MCGA (200), whatever the header says.
TEST(PictureHeaders, PcxClassesTakeTheHeightFromTheAdapter) {
    const struct {
        const char* name;
        std::string bytes;
        const char* description;
    } cases[] = {
        {"VGA, 16 colours in four planes", test::PcxFile(4, 1, 0, 0, 799, 599), "VGA (800x480)"},
        {"EGA below 350 lines", test::PcxFile(4, 1, 0, 0, 639, 349), "EGA (640x350)"},
        {"VGA from 350 lines on", test::PcxFile(4, 1, 0, 0, 639, 350), "VGA (640x480)"},
        {"CGA2", test::PcxFile(1, 1, 10, 0, 329, 199), "CGA2 (320x200)"},
        {"CGA4", test::PcxFile(1, 2, 0, 0, 319, 199), "CGA4 (320x200)"},
        {"256 colours in one plane", test::PcxFile(1, 8, 0, 0, 639, 479), "MCGA (640x200)"},
        {"24 bits in three planes", test::PcxFile(3, 8, 0, 0, 639, 479), ""},
        {"crossed corners", test::PcxFile(1, 8, 640, 0, 0, 479), ""},
        {"crossed lines", test::PcxFile(4, 1, 0, 480, 639, 0), ""},
        {"header one byte short", test::PcxFile(1, 8, 0, 0, 639, 479).substr(0, 127), ""},
    };
    // The trace names the case, so a failing line shows which header layout broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PcxDescriptionOf(Bytes(c.bytes)), c.description);
    }
    // Each header byte is spoilt alone and restored before the next is changed, so each rejection
    // comes from one fault only.
    std::string bytes = test::PcxFile(1, 8, 0, 0, 639, 479);
    bytes[0] = 11;  // not ZSoft's
    EXPECT_EQ(PcxDescriptionOf(Bytes(bytes)), "");
    bytes[0] = 10;
    bytes[2] = 0;  // not run-length encoded
    EXPECT_EQ(PcxDescriptionOf(Bytes(bytes)), "");
}

// ModDescriptionOf pads the title to 20 characters and adds the sample count, the pattern count
// and the size in whole kilobytes rounded down: 185000 / 1024 = 180.66 gives 180k. With 2000 'x'
// bytes the pattern count is the byte value of 'x', 120, and the size 2000 bytes gives 1k.
TEST(PictureHeaders, ModDescriptions) {
    const std::string mk = test::ModFile("Space Debris", 42, "M.K.", 185000);
    EXPECT_EQ(ModDescriptionOf(Bytes(mk.substr(0, 1084)), 185000), "Space Debris         S:31 P:42  180k");
    // Any file long enough is a module; another signature means 15 samples.
    EXPECT_EQ(ModDescriptionOf(Bytes(std::string(2000, 'x')), 2000), std::string(20, 'x') + " S:15 P:120  1k");
    // The title ends at its NUL; behind it, and for control characters,
    // blanks: the description stays one line.
    std::string title = test::ModFile("ab", 1, "M.K.", 1084);
    // Puts a NUL at index 2 behind "ab", then 'z', CR and LF, so the title reader meets both a
    // terminator and control characters.
    title.replace(3, 3, "z\r\n");
    EXPECT_EQ(ModDescriptionOf(Bytes(title), 1084), "ab" + std::string(18, ' ') + " S:31 P:1  1k");
    // With the NUL gone the title runs on past "ab" into "z", and CR and LF turn into blanks.
    title[2] = 'c';
    EXPECT_EQ(ModDescriptionOf(Bytes(title), 1084), "abcz" + std::string(16, ' ') + " S:31 P:1  1k");
    // 1083 bytes is one short of the 1084 the reader needs, so no description.
    EXPECT_EQ(ModDescriptionOf(Bytes(mk.substr(0, 1083)), 1083), "");
}

// Minimums live in the global checker's config, so it is renewed on both sides of each test and no
// minimum leaks into another test.
class PictureMinimums : public ::testing::Test {
protected:
    void SetUp() override { Checker() = CheckerContext{}; }
    void TearDown() override { Checker() = CheckerContext{}; }
};

// The numbers are read from the description text and each is compared with its own minimum, so one
// value below its minimum is enough. MCGA (640x200) fails only on its height, 200 < 480.
TEST_F(PictureMinimums, AtLeastTheMinimumPasses) {
    CfgRecord& cfg = Checker().config.cfg;
    EXPECT_FALSE(GifTooLow("(1x1x2)"));  // all minimums 0
    EXPECT_FALSE(PcxTooLow("CGA2 (1x200)"));
    cfg.MinGifWidth = 640;
    cfg.MinGifHeight = 480;
    cfg.MinGifColors = 256;
    EXPECT_FALSE(GifTooLow("(640x480x256)"));
    EXPECT_TRUE(GifTooLow("(639x480x256)"));
    EXPECT_TRUE(GifTooLow("(640x479x256)"));
    EXPECT_TRUE(GifTooLow("(640x480x128)"));
    EXPECT_TRUE(GifTooLow(""));  // no numbers: 0
    cfg.MinPcxWidth = 640;
    cfg.MinPcxHeight = 480;
    EXPECT_FALSE(PcxTooLow("VGA (640x480)"));
    EXPECT_TRUE(PcxTooLow("MCGA (640x200)"));
    EXPECT_TRUE(PcxTooLow("VGA (639x480)"));
}

}  // namespace
}  // namespace mrv
