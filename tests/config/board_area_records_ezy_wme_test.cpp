// The area files of Ezycom 1.02 (FILES.EZY, CONSTANT.EZY) and WME 1.00
// (FILEAREA.BBS), made in the tests from their layouts.
#include "config/constant_ezy.h"
#include "config/filearea_bbs.h"
#include "config/files_ezy.h"
#include "tests/support/board_records.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// The decoders take a byte vector, so the test strings are copied into one.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(EzyWmeAreaRecords, FilesEzyGoldenBytes) {
    // In this record DownloadPath is a 16-bit number, not text, which is why the file reader below
    // leaves each area's dir empty.
    std::string bytes = test::FilesEzyBytes("Neue Dateien", 3, 0x0102);
    bytes[34] = '\x11';  // fields this reader passes over
    bytes[53] = '\x7F';
    const auto record = FilesEzyRecord::Decode(Bytes(bytes));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->AreaName.view(), "Neue Dateien");
    EXPECT_EQ(record->Archiver, 3);
    EXPECT_EQ(record->DownloadPath, 0x0102);
    const auto back = record->Encode();
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
    // Dropping the last byte leaves less than a record, and Decode refuses it.
    EXPECT_FALSE(FilesEzyRecord::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));

    // Decode cuts the length to the name field's 31 characters instead of reading into the fields
    // after it.
    bytes[0] = static_cast<char>(200);  // a length byte beyond the field
    EXPECT_EQ(FilesEzyRecord::Decode(Bytes(bytes))->AreaName.size(), 31u);
}

TEST(EzyWmeAreaRecords, FileAreaBbsGoldenBytes) {
    // FILEAREA.BBS texts end with a NUL instead of starting with a length byte. Bytes 300 and 428
    // lie past both texts, so Encode must return them unchanged.
    std::string bytes = test::FileAreaBbsBytes("WME Uploads", "C:\\WME\\UP\\");
    bytes[300] = '\x5A';
    bytes[428] = '\x01';
    const auto record = FileAreaBbsRecord::Decode(Bytes(bytes));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->AreaName(), "WME Uploads");
    EXPECT_EQ(record->FileDir(), "C:\\WME\\UP\\");
    const auto back = record->Encode();
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
    EXPECT_FALSE(FileAreaBbsRecord::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));
}

TEST(EzyWmeAreaRecords, FileAreaBbsTextsWithoutTheirNul) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        std::string dir;
    };
    // The 429 bytes make one record in which only the name ends, after a single character.
    std::string unterminated_dir(429, 'D');
    unterminated_dir[0] = 'N';
    unterminated_dir[1] = '\0';
    std::string long_name(429, '\0');
    std::fill_n(long_name.begin(), 100, 'L');  // runs on into the directory's bytes
    std::string no_nul_in_window(429, 'x');
    no_nul_in_window[300] = '\0';  // 300 bytes from the name, 218 from the directory
    // The directory text begins 82 bytes into the record, which is why a 100-character name leaves
    // 18 L's in it. A text with no NUL before its limit decodes as empty. A name must end within
    // 255 bytes, and a directory that does end is then cut to 67 characters.
    const Case cases[] = {
        {"directory without NUL before the record's end", unterminated_dir, "N", ""},
        {"name reaching into the directory field", long_name, std::string(100, 'L'), std::string(18, 'L')},
        {"no NUL within 255 bytes of the name", no_nul_in_window, "", std::string(67, 'x')},
        {"directory over 67 characters is cut", test::FileAreaBbsBytes("A", std::string(90, 'P')), "A",
         std::string(67, 'P')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = FileAreaBbsRecord::Decode(Bytes(c.bytes));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->AreaName(), c.name);
        EXPECT_EQ(record->FileDir(), c.dir);
    }
}

class EzyWmeAreaFiles : public test::TempDrives {};

TEST_F(EzyWmeAreaFiles, AreasKeepTheirPositions) {
    // The empty second record still takes area 2, and the four stray bytes after the third record
    // are reported as torn area 4.
    write_host("c/FILES.EZY", test::FilesEzyBytes("Eins", 1, 1) + test::FilesEzyBytes("", 0, 0) +
                                  test::FilesEzyBytes("Drei", 3, 2) + "torn");
    auto ezy = ReadFilesEzy("C:\\FILES.EZY", fs());
    ASSERT_TRUE(ezy);
    ASSERT_EQ(ezy->areas.size(), 3u);
    EXPECT_EQ(ezy->areas[0].name, "Eins");
    EXPECT_TRUE(ezy->areas[1].name.empty());
    EXPECT_EQ(ezy->areas[2].number, 3);
    EXPECT_EQ(ezy->areas[2].name, "Drei");
    EXPECT_TRUE(ezy->areas[2].dir.empty());  // in FILEPATH.EZY
    EXPECT_EQ(ezy->torn_area, 4);

    // The FILEAREA.BBS reader numbers its areas the same way, and it takes each directory from the
    // record's own text.
    write_host("c/FILEAREA.BBS", test::FileAreaBbsBytes("", "") + test::FileAreaBbsBytes("Zwei", "D:\\ZWEI\\"));
    auto wme = ReadFileAreaBbs("C:\\FILEAREA.BBS", fs());
    ASSERT_TRUE(wme);
    ASSERT_EQ(wme->areas.size(), 2u);
    EXPECT_TRUE(wme->areas[0].name.empty());
    EXPECT_EQ(wme->areas[1].number, 2);
    EXPECT_EQ(wme->areas[1].name, "Zwei");
    EXPECT_EQ(wme->areas[1].dir, "D:\\ZWEI\\");
    EXPECT_FALSE(wme->torn_area);
    // A missing file gives FileNotFound, not an empty list.
    EXPECT_EQ(ReadFileAreaBbs("C:\\NONE.BBS", fs()).error(), DosError::FileNotFound);
}

TEST_F(EzyWmeAreaFiles, EzyMaxAreas) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::uint16_t> areas;
    };
    // A CONSTANT.EZY record is 512 bytes, as the 511-byte case shows. The area count comes from
    // the first record even when more bytes follow, and a shorter or empty file gives no value.
    const Case cases[] = {
        {"one record", test::ConstantEzyBytes(1000), 1000},
        {"longer than a record", test::ConstantEzyBytes(0x1234) + std::string(40, '\xFF'), 0x1234},
        {"short", test::ConstantEzyBytes(7).substr(0, 511), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_host("c/CONSTANT.EZY", c.bytes);
        EXPECT_EQ(ReadEzyMaxAreas("C:\\CONSTANT.EZY", fs()), c.areas);
    }
    // A missing file also gives no value, not an error code.
    EXPECT_FALSE(ReadEzyMaxAreas("C:\\MISSING.EZY", fs()));
}

}  // namespace
}  // namespace mrv
