/*
 * Tests the file queries against temporary host directories that appear as DOS drives. It covers
 * DirExists on roots, bare drives, trailing backslashes, case and wildcards, and FileExists, which
 * accepts only files with no attribute but archive. It also covers FileSizeOf, TouchFile with its
 * DOS error codes, FindInTree's recursive pattern search and SelectDrive.
 */
#include "common/files/file_queries.h"

#include "base/dos_datetime.h"
#include "platform/dos_attributes.h"
#include "platform/host_clock.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using FileQueries = test::TempDrives;

TEST_F(FileQueries, DirExists) {
    make_host_dir("c/mrv");
    write_host("c/file.txt");
    const std::pair<const char*, bool> cases[] = {
        {"\\", true}, {"C:\\MRV", true}, {"C:\\MRV\\", true}, {"c:\\mrv", true}, {"C:\\", true},
        {"C:", true}, {"C:\\M*", false}, {"C:\\NONE", false}, {"C:\\FILE.TXT", false}, {"", false},
        {"Q:\\", false},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(DirExists(path), expected);
    }
}

TEST_F(FileQueries, FileExistsSeesNormalAndArchiveFilesOnly) {
    write_host("c/plain.zip");
    write_host("c/hidden.zip");
    write_host("c/ro.zip");
    make_host_dir("c/dir.zip");
    ASSERT_TRUE(Dos().set_attributes("C:\\HIDDEN.ZIP", attr::kHidden | attr::kArchive));
    ASSERT_TRUE(Dos().set_attributes("C:\\RO.ZIP", attr::kReadOnly));  // no archive bit
    EXPECT_TRUE(FileExists("C:\\PLAIN.ZIP"));
    // A wildcard name counts as existing when some plain file matches it.
    EXPECT_TRUE(FileExists("C:\\P*.ZIP"));
    EXPECT_FALSE(FileExists("C:\\HIDDEN.ZIP"));
    EXPECT_FALSE(FileExists("C:\\RO.ZIP"));
    EXPECT_FALSE(FileExists("C:\\DIR.ZIP"));
    EXPECT_FALSE(FileExists("C:\\NONE.ZIP"));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileQueries, SizeTouchAndTree) {
    write_host("c/a/b/deep.diz", "12345");
    EXPECT_EQ(FileSizeOf("C:\\A\\B\\DEEP.DIZ"), 5u);
    // A missing file gives size 0, not an error.
    EXPECT_EQ(FileSizeOf("C:\\A\\B\\NONE.DIZ"), 0u);

    ASSERT_TRUE(Dos().set_file_time("C:\\A\\B\\DEEP.DIZ", PackDosDateTime({1990, 1, 1, 0, 0, 0})));
    EXPECT_EQ(TouchFile("C:\\A\\B\\DEEP.DIZ"), 0);
    // The touch replaces the 1990 stamp with the current time, so the year is at least 2024.
    EXPECT_GE(UnpackDosDateTime(*Dos().get_file_time("C:\\A\\B\\DEEP.DIZ")).year, 2024);
    // TouchFile returns 2 for a missing file and 3 for a missing directory, the DOS file-not-found
    // and path-not-found codes.
    EXPECT_EQ(TouchFile("C:\\A\\NONE.DIZ"), 2);
    EXPECT_EQ(TouchFile("C:\\NODIR\\NONE.DIZ"), 3);

    EXPECT_TRUE(FindInTree("C:\\", "DEEP.DIZ"));
    EXPECT_TRUE(FindInTree("C:\\A", "*.DIZ"));
    EXPECT_FALSE(FindInTree("C:\\A", "*.ZIP"));
}

TEST_F(FileQueries, SelectDrive) {
    SelectDrive('d');
    EXPECT_EQ(Dos().current_drive(), 'D');
    // An unknown drive leaves the current drive unchanged; a lowercase letter is accepted.
    SelectDrive('Q');
    EXPECT_EQ(Dos().current_drive(), 'D');
}

}  // namespace
}  // namespace mrv
