// CONFIG.RA and FILES.RA of RemoteAccess 2.00 against bytes made from their
// layouts (tests/support/ra200_board.h).
#include <gtest/gtest.h>

#include "config/config_ra.h"
#include "config/files_ra200.h"
#include "config/packer_table.h"
#include "tests/support/ra200_board.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

namespace ra = test::ra200;

// Views the string's bytes as the span the decoders take, without copying them.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ConfigRa, FileBaseAndArchivers) {
    // Ten archiver extensions are given in order. The first and the tenth come back exactly as
    // written, including lower case.
    const std::string golden = ra::ConfigRa("C:\\RA\\FDB", {"ZIP", ".ARJ", "", "", "", "", "", "", "", "lzh"});
    const auto record = ConfigRaRecord::Decode(Bytes(golden));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->FileBasePath.str(), "C:\\RA\\FDB");
    EXPECT_EQ(record->ArchiverExt[0].str(), "ZIP");
    EXPECT_EQ(record->ArchiverExt[9].str(), "lzh");
    // Decode needs at least a whole record: one byte less is refused, while extra bytes after the
    // record are accepted.
    EXPECT_FALSE(ConfigRaRecord::Decode(Bytes(golden.substr(1))));  // another version
    EXPECT_TRUE(ConfigRaRecord::Decode(Bytes(golden + "more")));
}

TEST(FilesRa200, RecordFromItsLayout) {
    std::string golden = ra::FilesRa("Uploads", "C:\\RA\\UP", 0x80, 3);
    // Two bytes are changed after building, and Encode must still return the changed record
    // exactly.
    golden[2] = '\x7F';
    golden[150] = '\x42';
    const auto record = FilesRa200Record::Decode(Bytes(golden));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->AreaName.str(), "Uploads");
    EXPECT_EQ(record->FilePath.str(), "C:\\RA\\UP");
    EXPECT_EQ(record->Attrib, 0x80);
    EXPECT_EQ(record->Archiver, 3);
    const auto again = record->Encode();
    EXPECT_EQ(std::string(again.begin(), again.end()), golden);
    EXPECT_FALSE(FilesRa200Record::Decode(Bytes(golden.substr(1))));
}

class FilesRa200File : public test::TempDrives {};

// Every record counts, past 255 and past the 1024 the area file selects,
// and a record cut short is named.
TEST_F(FilesRa200File, AllAreasAreRead) {
    std::string bytes;
    // The file holds 1100 records, all with an empty name except the last, followed by 100 stray
    // bytes that are too few for another record.
    for (int n = 1; n <= 1100; ++n) bytes += ra::FilesRa(n == 1100 ? "Last" : "", "", 0x80, 1);
    write_host("c/FILES.RA", bytes + std::string(100, 'x'));
    const auto file = ReadFilesRa200("C:\\FILES.RA", fs());
    ASSERT_TRUE(file);
    // Unlike the FILES.RA reader with its area table, this reader keeps every record past 1024,
    // numbered by position. The stray bytes become torn area 1101.
    ASSERT_EQ(file->areas.size(), 1100u);
    EXPECT_EQ(file->areas.back().number, 1100);
    EXPECT_EQ(file->areas.back().name, "Last");
    EXPECT_EQ(file->torn_area, 1101);
    EXPECT_EQ(ReadFilesRa200("C:\\NONE.RA", fs()).error(), DosError::FileNotFound);
}

}  // namespace
}  // namespace mrv
