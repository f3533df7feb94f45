/*
 * Tests LineFile reading, writing and FileCrc. ReadLine splits at CR LF or a lone LF and returns
 * at most 255 characters, leaving the rest of a longer line for the next call. ReadWholeLine
 * returns the same head but drops the rest of the line up to its end. Writes end lines with CR LF,
 * OpenForAppend creates a missing file, and failures come back as DosError values.
 */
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
    // The 300-character line gives 255 now and the remaining 45 on the next call, and that second
    // read also consumes the CR LF.
    EXPECT_EQ(f->ReadLine()->size(), 255u);
    EXPECT_EQ(*f->ReadLine(), std::string(45, 'a'));
    EXPECT_EQ(*f->ReadLine(), "second");
    EXPECT_EQ(*f->ReadLine(), "third");
    EXPECT_EQ(*f->ReadLine(), "");
    // An empty line before the last one is not the end; eof turns true only after the unterminated
    // last line.
    EXPECT_FALSE(f->eof());
    EXPECT_EQ(*f->ReadLine(), "last");
    EXPECT_TRUE(f->eof());
}

TEST_F(LineFiles, LinesAtTheWindowsEdgeKeepTheirLineEnd) {
    // Lengths around 255 test the cut: lines of 254 and 255 fit with their line end, and a line of
    // 256 spills one character.
    const std::string a254(254, 'a'), b255(255, 'b'), c256(256, 'c'), d300(300, 'd');
    write_host("c/t.txt", a254 + "\r\n" + b255 + "\r\n" + b255 + "\n" + c256 + "\r\n" + d300 + "\r\nend");
    auto f = LineFile::OpenForRead("C:\\T.TXT");
    ASSERT_TRUE(f);
    EXPECT_EQ(*f->ReadLine(), a254);  // no CR left in it, no empty line behind it
    EXPECT_EQ(*f->ReadLine(), b255);
    // A 255-character line ended by a lone LF reads the same as one ended by CR LF.
    EXPECT_EQ(*f->ReadLine(), b255);
    EXPECT_EQ(*f->ReadLine(), c256.substr(0, 255));  // longer: the rest comes next
    EXPECT_EQ(*f->ReadLine(), "c");
    // Read whole, a long line gives its head and nothing of its tail.
    EXPECT_EQ(*f->ReadWholeLine(), d300.substr(0, 255));
    EXPECT_EQ(*f->ReadWholeLine(), "end");
    EXPECT_TRUE(f->eof());

    write_host("c/w.txt", b255 + "\r\nnext\r\n" + std::string(100000, 'x') + "\nlast");
    f = LineFile::OpenForRead("C:\\W.TXT");
    ASSERT_TRUE(f);
    EXPECT_EQ(*f->ReadWholeLine(), b255);  // its line end read with it: "next" is not skipped
    EXPECT_EQ(*f->ReadWholeLine(), "next");
    EXPECT_EQ(f->ReadWholeLine()->size(), 255u);  // past the read block
    // Getting "last" here shows that the skipped tail did not leak into the next line.
    EXPECT_EQ(*f->ReadWholeLine(), "last");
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
        // WriteText adds no line end, so "tw" and "o" join into one line.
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
    // 0xCBF43926 is the standard CRC-32 check value for the ASCII digits 1 to 9.
    EXPECT_EQ(*FileCrc("C:\\CHECK.TXT"), 0xCBF43926u);
    write_host("c/empty.txt", "");
    // An empty file gives CRC 0, not an error.
    EXPECT_EQ(*FileCrc("C:\\EMPTY.TXT"), 0u);
    EXPECT_EQ(FileCrc("C:\\NONE.TXT").error(), DosError::FileNotFound);
}

}  // namespace
}  // namespace mrv
