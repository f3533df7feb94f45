#include "common/files/line_file.h"

#include "common/files/file_crc.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using LineFiles = test::TempDrives;

TEST_F(LineFiles, ReadLineRules) {
    write_host("c/t.txt", std::string(300, 'a') + "\r\nsecond\nthird\r\n\r\nlast");
    auto f = LineFile::OpenForRead("C:\\T.TXT");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ReadLine()->size(), 255u);
    EXPECT_EQ(*f->ReadLine(), std::string(45, 'a'));
    EXPECT_EQ(*f->ReadLine(), "second");
    EXPECT_EQ(*f->ReadLine(), "third");
    EXPECT_EQ(*f->ReadLine(), "");
    EXPECT_FALSE(f->eof());
    EXPECT_EQ(*f->ReadLine(), "last");
    EXPECT_TRUE(f->eof());
}

TEST_F(LineFiles, WriteAppendAndCreate) {
    {
        auto f = LineFile::CreateForWrite("C:\\LOG.TXT");
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->WriteLine("one"));
    }
    {
        auto f = LineFile::OpenForAppend("C:\\LOG.TXT");
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->WriteText("tw"));
        ASSERT_TRUE(f->WriteLine("o"));
    }
    {
        auto f = LineFile::OpenForAppend("C:\\NEW.TXT");  // created when missing
        ASSERT_TRUE(f);
    }
    EXPECT_EQ(read_host("c/LOG.TXT"), "one\r\ntwo\r\n");
    EXPECT_TRUE(host_exists("c/NEW.TXT"));
    EXPECT_EQ(LineFile::OpenForRead("C:\\NONE.TXT").error(), DosError::FileNotFound);
}

TEST_F(LineFiles, FileCrcIsTheZipCrc) {
    write_host("c/check.txt", "123456789");
    EXPECT_EQ(*FileCrc("C:\\CHECK.TXT"), 0xCBF43926u);
    write_host("c/empty.txt", "");
    EXPECT_EQ(*FileCrc("C:\\EMPTY.TXT"), 0u);
    EXPECT_EQ(FileCrc("C:\\NONE.TXT").error(), DosError::FileNotFound);
}

}  // namespace
}  // namespace mrv
