/*
 * Tests the configuration value checker. CheckCfgValues runs over a record or an encoded image
 * together with a packer table, CheckPackerRows runs over the table alone, and ConfigValueReport
 * joins both results into lines that start with a file name. Each damage case starts from the
 * encoded defaults and changes one field, then expects exactly one problem with that field and
 * that exact reason. A rule that flagged the defaults would therefore break every case. The last
 * test covers field lookup by name and the text and number writers.
 */
#include "config/value_check.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace mrv {
namespace {

// Keeps the problems' field names in their reported order, so a comparison checks both which
// fields were flagged and the order the checker reports them in.
std::vector<std::string> Fields(const std::vector<ValueProblem>& problems) {
    std::vector<std::string> out;
    for (const auto& p : problems) out.push_back(p.field);
    return out;
}

// Overwrites a ShortStr field of an image: length byte, then the text.
void PutText(CfgImage& image, std::size_t offset, std::uint8_t length, std::string_view text) {
    // The length byte comes from the caller, not from text.size(), and bytes after the text keep
    // their old values; offset + 1 + text.size() must stay inside the image.
    image[offset] = length;
    std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

TEST(ValueCheck, DefaultsAndBuiltInPackersAreClean) {
    // Both checks must come back empty on the built-in record and packers; if they did not, every
    // damage case below would see more than one problem.
    EXPECT_TRUE(CheckCfgValues(CfgRecord::Defaults(), BuildDefaultPackers()).empty());
    EXPECT_TRUE(CheckPackerRows(BuildDefaultPackers()).empty());
}

TEST(ValueCheck, DamagedFieldsAreNamed) {
    using O = CfgRecord::Offset;
    struct Case {
        const char* field;
        std::function<void(CfgImage&)> damage;
        const char* reason;
    };
    // CvtPackIndex 21 lies past rows 0..20, while 12 is inside the table but empty by default.
    // TmpDrive fails both with a digit drive and with a single letter that has no colon. HackFlags
    // + 8 skips two fields of four bytes each (length byte plus 3 characters), which lands on
    // HackFlags3.
    const Case cases[] = {
        {"BaseMode", [](CfgImage& i) { i[O::BaseMode] = 3; }, "not one of 1, 2, 4, 8, 16, 32"},
        {"CvtPackIndex", [](CfgImage& i) { i[O::CvtPackIndex] = 21; }, "beyond the packer table (0..20)"},
        {"CvtPackIndex", [](CfgImage& i) { i[O::CvtPackIndex] = 12; }, "names an empty packer row"},
        {"TmpDrive", [](CfgImage& i) { PutText(i, O::TmpDrive, 2, "1:"); }, "not a drive letter and a colon"},
        {"TmpDrive", [](CfgImage& i) { PutText(i, O::TmpDrive, 1, "C"); }, "not a drive letter and a colon"},
        {"VirDir", [](CfgImage& i) { PutText(i, O::VirDir, 6, "C:\\V\aR"); },
         "holds the control character <07>"},
        {"VirDir", [](CfgImage& i) { PutText(i, O::VirDir, 7, "C:\\VIR\\"); }, "ends with a backslash"},
        {"LogFile", [](CfgImage& i) { i[O::LogFile] = 200; }, "length byte 200 beyond the field's 79 characters"},
        {"BannerFile", [](CfgImage& i) { PutText(i, O::BannerFile, 10, "C:\\A<B.TXT"); },
         "holds \"<\", which DOS refuses in a path"},
        {"LogFile", [](CfgImage& i) { PutText(i, O::LogFile, 8, "C:\\A:LOG"); }, "holds \":\", which DOS refuses in a path"},
        {"LogFile", [](CfgImage& i) { PutText(i, O::LogFile, 10, "\x82:\\MRV.LOG"); }, "\"\x82:\" is no drive"},
        {"VirusScan", [](CfgImage& i) { i[O::VirusScan] = 7; }, "not 0 or 1"},
        {"ComPort", [](CfgImage& i) { i[O::ComPort] = 9; }, "not in 0..8"},
        {"AnsiMode", [](CfgImage& i) { i[O::AnsiMode] = 3; }, "not in 0..2"},
        {"CheckDepth", [](CfgImage& i) { i[O::CheckDepth] = 255; }, "not in 0..254"},
        {"DizFillSpaces", [](CfgImage& i) { i[O::DizFillSpaces] = 100; }, "not in 0..99"},
        {"DatAttr", [](CfgImage& i) { i[O::DatAttr] = 5; }, "not one of 2, 34, 32"},
        {"LongDescChar", [](CfgImage& i) { i[O::LongDescChar] = '\r'; }, "a control character"},
        {"FilesBbsName", [](CfgImage& i) { i[O::FilesBbsName] = 0; }, "empty"},
        {"FilesBbsName", [](CfgImage& i) { PutText(i, O::FilesBbsName, 5, "A B.C"); }, "not a DOS file name"},
        {"DizTag", [](CfgImage& i) { PutText(i, O::DizTag, 3, "a\nb"); }, "holds the control character <0A>"},
        {"HackFlags3", [](CfgImage& i) { PutText(i, O::HackFlags + 8, 3, "abc"); }, "not in upper case"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + ": " + c.reason);
        // A fresh encoded default for each case, so damage from one case never reaches the next.
        CfgImage image = CfgRecord::Defaults().Encode();
        c.damage(image);
        const auto problems = CheckCfgValues(image, BuildDefaultPackers());
        // Stops this case when the count differs, which keeps problems[0] below in range; the
        // streamed text shows the last problem found.
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.back().text());
        EXPECT_EQ(problems[0].field, c.field);
        EXPECT_EQ(problems[0].reason, c.reason);
    }
}

// Reserved bytes and the spare text carry values that fail rules elsewhere (0xFF, control
// characters), and BaseFlags has all eight bits set; the checker must report none of them.
TEST(ValueCheck, WhatNoProgramReadsIsNotChecked) {
    CfgImage image = CfgRecord::Defaults().Encode();
    image[CfgRecord::Offset::Reserved1125] = 0xFF;
    image[CfgRecord::Offset::Reserved1461 + 10] = 0x07;
    PutText(image, CfgRecord::Offset::SpareText, 3, "\a\a\a");
    image[CfgRecord::Offset::BaseFlags] = 0xFF;  // every bit has a meaning
    EXPECT_TRUE(CheckCfgValues(image, BuildDefaultPackers()).empty());
}

// Semaphores needs MultiLine, BootOnVirus needs LogoutOnVirus, and EftDoor together with XfdDoor
// is reported on XfdDoor only; the second half turns on the partners and drops XfdDoor, which
// clears all three.
TEST(ValueCheck, PairsTheEditorKeepsConsistent) {
    CfgRecord r = CfgRecord::Defaults();
    r.Semaphores = 1;
    r.BootOnVirus = 1;
    r.EftDoor = 1;
    r.XfdDoor = 1;
    EXPECT_EQ(Fields(CheckCfgValues(r, BuildDefaultPackers())),
              (std::vector<std::string>{"Semaphores", "BootOnVirus", "XfdDoor"}));
    r.MultiLine = 1;
    r.LogoutOnVirus = 1;
    r.XfdDoor = 0;
    EXPECT_TRUE(CheckCfgValues(r, BuildDefaultPackers()).empty());
}

TEST(ValueCheck, PackerRowsThatCannotWork) {
    PackerTable t = BuildDefaultPackers();
    // Row problems are named "Row N Field" with N as the index into rows, and are listed in row
    // order.
    t.rows[1].Extension = "arj";       // never matches an upper-case DOS name
    t.rows[3].Extension = "ZIP";       // row 2 has it
    t.rows[4].Extension = "P K";       // not a DOS extension
    t.rows[5].PackProgram = "";        // active, but nothing packs
    t.rows[6].UnpackProgram = "ZOO\r";  // a control character
    t.rows[7].SfxMode = 3;
    std::array<std::uint8_t, 9> id{};
    id[0] = 5;
    t.rows[8].PackId.set_raw(id);
    t.rows[12].PackProgram = "\a";  // an unused row is never looked at
    EXPECT_EQ(Fields(CheckPackerRows(t)),
              (std::vector<std::string>{"Row 1 Extension", "Row 3 Extension", "Row 4 Extension",
                                        "Row 5 PackProgram", "Row 6 UnpackProgram", "Row 7 SfxMode", "Row 8 PackId"}));
}

// Record problems carry the given file name and come first; packer problems are always labelled
// MORVANTE.PKI. Numbers are shown bare and texts are quoted.
TEST(ValueCheck, ReportNamesTheFiles) {
    CfgRecord r = CfgRecord::Defaults();
    r.BaseMode = 0;
    PackerTable t = BuildDefaultPackers();
    t.rows[2].UnpackProgram = "";
    EXPECT_EQ(ConfigValueReport("NODE2.CFG", r, t),
              (std::vector<std::string>{"NODE2.CFG: BaseMode = 0: not one of 1, 2, 4, 8, 16, 32",
                                        "MORVANTE.PKI: Row 2 UnpackProgram = \"\": empty"}));
}

TEST(CfgFields, NamesOffsetsAndTextWrites) {
    // The lookup ignores case, and an unknown name gives nullptr.
    const CfgField* f = FindCfgField("dizfillspaces");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, "DizFillSpaces");
    EXPECT_EQ(f->offset, 1248u);
    EXPECT_EQ(FindCfgField("HackFlags10")->offset, 3881u);
    EXPECT_EQ(FindCfgField("NoSuchField"), nullptr);

    CfgImage image = CfgRecord::Defaults().Encode();
    const CfgField& tag = *FindCfgField("DizTag");
    // A text equal to the stored one leaves old bytes behind it alone.
    image[tag.offset + 40] = 'Z';
    SetFieldText(image, tag, FieldText(image, tag));
    EXPECT_EQ(image[tag.offset + 40], 'Z');
    // A new text is written with zeros behind it.
    SetFieldText(image, tag, "Neu");
    EXPECT_EQ(FieldText(image, tag), "Neu");
    // DizTag spans 46 bytes (a length byte and 45 characters; 1162 + 46 = 1208 is the next field),
    // so after "Neu" in bytes 1..3, bytes 4..45 must be zero.
    EXPECT_TRUE(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(tag.offset + 4),
                            image.begin() + static_cast<std::ptrdiff_t>(tag.offset + 46), [](auto b) { return b == 0; }));
    const CfgField& width = *FindCfgField("MinGifWidth");
    // Numbers are stored low byte first: 0x1234 becomes 0x34, 0x12, and Decode reads back the same
    // value.
    SetFieldNumber(image, width, 0x1234);
    EXPECT_EQ(image[width.offset], 0x34);
    EXPECT_EQ(image[width.offset + 1], 0x12);
    EXPECT_EQ(CfgRecord::Decode(image)->MinGifWidth, 0x1234);
}

}  // namespace
}  // namespace mrv
