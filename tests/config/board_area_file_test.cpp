/*
 * Tests the readers of FLSEARCH.BBS and FILES.RA at two levels. The first level is the fixed-size
 * record decoders, checked against bytes built from their layouts. The second is the file readers,
 * which turn a file of records into numbered areas. Decode must keep bytes it does not interpret
 * so that Encode returns its input, must refuse a short buffer, and must cut an oversized length
 * byte to the field's size. The file readers number areas by position, report a partly written
 * record as torn_area, and only count records that lie past the area table's slots.
 */
#include "config/board_area_file.h"

#include "config/area_table.h"
#include "config/files_ra.h"
#include "config/flsearch_bbs.h"
#include "tests/support/board_records.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

// The decoders take a byte vector, so the test strings are copied into one.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(BoardAreaRecords, FlSearchGoldenBytes) {
    std::string bytes = test::FlSearchBytes("Uploads", "C:\\FILES\\UP");
    bytes[200] = '\x5A';  // a field this reader passes over
    const auto record = FlSearchRecord::Decode(Bytes(bytes));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->AreaName.view(), "Uploads");
    EXPECT_EQ(record->DownloadPath.view(), "C:\\FILES\\UP");
    const auto back = record->Encode();
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);  // the other bytes survive
    // One byte short of a whole record, Decode gives no result rather than a partial record.
    EXPECT_FALSE(FlSearchRecord::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));
}

TEST(BoardAreaRecords, FilesRaGoldenBytes) {
    std::string bytes = test::FilesRaBytes("Neue Uploads", "D:\\RA\\FILES\\NEU");
    bytes[125] = '\x07';
    const auto record = FilesRaRecord::Decode(Bytes(bytes));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->AreaName.view(), "Neue Uploads");
    EXPECT_EQ(record->FilePath.view(), "D:\\RA\\FILES\\NEU");
    const auto back = record->Encode();
    // Encode must give back byte 125 as it was changed above, together with the rest of the
    // record.
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
    EXPECT_FALSE(FilesRaRecord::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));
}

TEST(BoardAreaRecords, LengthBytesBeyondTheFieldAreCut) {
    // A name of 31 characters fills FILES.RA's whole name field; a length
    // byte of 200 still takes at most the field's 31 and 67 characters.
    std::string ra = test::FilesRaBytes(std::string(31, 'N'), "");
    // Offset 32 is the path's length byte, because the name field is a length byte plus 31
    // characters. The value 200 is larger than the 67-character path field.
    ra[32] = static_cast<char>(200);
    // Every byte after the length byte is P, so the decoded path shows exactly how many characters
    // were taken.
    std::fill(ra.begin() + 33, ra.end(), 'P');
    auto r = FilesRaRecord::Decode(Bytes(ra));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->AreaName.view(), std::string(31, 'N'));
    EXPECT_EQ(r->FilePath.view(), std::string(67, 'P'));

    // 253 bytes decode as one FLSEARCH.BBS record. The name's length byte is at 0 and is followed
    // by 60 characters, so the path's length byte sits at 61.
    std::string sbbs(253, 'x');
    sbbs[0] = static_cast<char>(255);
    sbbs[61] = static_cast<char>(255);
    auto s = FlSearchRecord::Decode(Bytes(sbbs));
    ASSERT_TRUE(s);
    // Both length bytes of 255 are cut to their field sizes, 60 and 67.
    EXPECT_EQ(s->AreaName.size(), 60u);
    EXPECT_EQ(s->DownloadPath.size(), 67u);
}

class BoardAreaFiles : public test::TempDrives {};

TEST_F(BoardAreaFiles, AreasKeepTheirPositions) {
    // The second record has an empty name and directory, yet it still takes area number 2.
    write_host("c/FLSEARCH.BBS", test::FlSearchBytes("One", "FILES\\ONE") + test::FlSearchBytes("", "") +
                                     test::FlSearchBytes("Three", "\\THREE\\"));
    auto file = ReadFlSearchBbs("C:\\FLSEARCH.BBS", fs());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->areas.size(), 3u);
    EXPECT_EQ(file->areas[0].number, 1);
    EXPECT_EQ(file->areas[0].dir, "FILES\\ONE");
    EXPECT_TRUE(file->areas[1].name.empty());  // unused, but area 2
    EXPECT_EQ(file->areas[2].number, 3);
    EXPECT_EQ(file->areas[2].name, "Three");
    // The file is an exact multiple of the record size, so there is no torn record and nothing
    // lies beyond the table.
    EXPECT_FALSE(file->torn_area);
    EXPECT_EQ(file->records_beyond_table, 0u);
}

TEST_F(BoardAreaFiles, DamagedFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t areas;
        std::optional<int> torn;
    };
    const std::string one = test::FilesRaBytes("Eins", "C:\\EINS");
    // A FILES.RA record is 126 bytes here, since 251 is two records minus one. torn_area is the
    // number that the leftover bytes would have had. For example, 384 bytes read as three 126-byte
    // areas and 6 bytes left over, which makes area 4 torn. An empty file has nothing left over,
    // so it reports no torn area.
    const Case cases[] = {
        {"empty", "", 0, std::nullopt},
        {"one byte short", (one + one).substr(0, 251), 1, 2},
        {"one byte over", one + "x", 1, 2},
        {"shorter than a record", one.substr(0, 40), 0, 1},
        {"another program's record size", std::string(3 * 128, 'A'), 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_host("c/FILES.RA", c.bytes);
        auto file = ReadFilesRa("C:\\FILES.RA", fs());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->areas.size(), c.areas);
        EXPECT_EQ(file->torn_area, c.torn);
    }
    // A missing file and a missing directory give different DOS errors instead of an empty area
    // list.
    EXPECT_EQ(ReadFilesRa("C:\\NONE.RA", fs()).error(), DosError::FileNotFound);
    EXPECT_EQ(ReadFilesRa("C:\\NODIR\\FILES.RA", fs()).error(), DosError::PathNotFound);
}

TEST_F(BoardAreaFiles, RecordsBeyondTheAreaTableAreCountedNotRead) {
    std::string bytes;
    // The file holds kSlots plus three whole records, then four stray bytes.
    for (std::size_t n = 0; n < AreaTable::kSlots + 3; ++n) bytes += test::FilesRaBytes("A" + std::to_string(n + 1), "X");
    write_host("c/FILES.RA", bytes + "torn");
    auto file = ReadFilesRa("C:\\FILES.RA", fs());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->areas.size(), AreaTable::kSlots);
    // The last area kept is 1024, the table's slot count. The three records after it are counted,
    // and the stray bytes behind them are not reported as torn.
    EXPECT_EQ(file->areas.back().number, 1024);
    EXPECT_EQ(file->areas.back().name, "A1024");
    EXPECT_EQ(file->records_beyond_table, 3u);
    EXPECT_FALSE(file->torn_area);  // behind the table: nothing this reader serves
}

}  // namespace
}  // namespace mrv
