/*
 * Tests the conversion journal's fixed-size record. Sample builds a committing record; its bytes
 * are checked at fixed offsets, decoded and encoded again to the same bytes, and refused when one
 * byte short. Decode takes the node suffix "001" as well, and each case in the second test changes
 * one field so that Decode must refuse the record.
 */
#include "checker/archive/conversion_journal.h"

#include <gtest/gtest.h>


namespace mrv {
namespace {

// A record that Decode accepts for node "001": the stage ends in that suffix, and the upload,
// target and stage all lie in C:\UP.
ConversionJournal Sample() {
    ConversionJournal j;
    j.phase = ConversionJournal::Committing;
    j.run_mode = 4;
    j.flags = ConversionJournal::DeleteOld | ConversionJournal::ChangeList;
    j.Upload = "C:\\UP\\FOO.ARJ";
    j.Target = "C:\\UP\\FOO.ZIP";
    j.Stage = "C:\\UP\\MRVCVT.001";
    j.PicDesc = "[640x480]";
    return j;
}

TEST(ConversionJournal, GoldenBytesAndRoundTrip) {
    const auto bytes = Sample().Encode();
    // The size is fixed whatever the text: 1284 = 4 head bytes + 5 text fields of 256 bytes, each
    // a length byte then the text. The upload's field starts at offset 4 and the stage's at 516,
    // two fields on. Its 16 is the length of "C:\UP\MRVCVT.001".
    ASSERT_EQ(bytes.size(), 1284u);
    EXPECT_EQ(bytes[0], 2);  // phase
    EXPECT_EQ(bytes[1], 4);  // run mode
    // Flags byte: DeleteOld | ChangeList encodes as 0x03.
    EXPECT_EQ(bytes[2], 0x03);
    EXPECT_EQ(bytes[4], 13);  // length of the upload's path
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 18), "C:\\UP\\FOO.ARJ");
    EXPECT_EQ(bytes[516], 16);  // the stage
    const auto decoded = ConversionJournal::Decode(bytes, "001");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Encode(), bytes);
    // One byte short of the fixed size is refused, so a half-written journal is never taken.
    EXPECT_FALSE(ConversionJournal::Decode(std::span(bytes).first(bytes.size() - 1), "001"));
}

// Each case breaks one rule Decode checks: a known phase, a stage named for this node in the
// upload's directory, every path in C:\UP, and a target with a file name.
TEST(ConversionJournal, ANoteThatDoesNotHoldTogetherIsRefused) {
    const struct {
        const char* name;
        void (*change)(ConversionJournal&);
    } cases[] = {
        {"unknown phase", [](ConversionJournal& j) { j.phase = 7; }},
        {"another node's stage", [](ConversionJournal& j) { j.Stage = "C:\\UP\\MRVCVT.002"; }},
        {"stage elsewhere", [](ConversionJournal& j) { j.Stage = "C:\\OTHER\\MRVCVT.001"; }},
        {"upload elsewhere", [](ConversionJournal& j) { j.Upload = "C:\\BBS\\CONFIG.RA"; }},
        {"target elsewhere", [](ConversionJournal& j) { j.Target = "D:\\FOO.ZIP"; }},
        {"kept name elsewhere", [](ConversionJournal& j) { j.KeptAs = "C:\\FOO.ZI_"; }},
        {"target without a name", [](ConversionJournal& j) { j.Target = "C:\\UP\\"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionJournal j = Sample();
        c.change(j);
        EXPECT_FALSE(ConversionJournal::Decode(j.Encode(), "001"));
    }
    // The unchanged sample still decodes, so each refusal above comes from its one change.
    EXPECT_TRUE(ConversionJournal::Decode(Sample().Encode(), "001"));
}

}  // namespace
}  // namespace mrv
