/*
 * Tests MoveOrCopy, which copies a file or a wildcard set of plain files to a target, or moves
 * them when the global MoveMode is set. It returns 0 on success, 1 when there is nothing to do, 2
 * for an empty path, or a DOS error code such as 3 or 5. When no file matches, it returns
 * MoveStatus unchanged. A move on one drive renames the file; a move across drives copies and then
 * deletes the source, and a failed copy leaves the source in place.
 */
#include "common/files/move_or_copy.h"

#include <sys/stat.h>

#include "base/dos_datetime.h"
#include "common/run_error.h"
#include "platform/dos_attributes.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

class MoveOrCopyTest : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        // MoveStatus and MoveMode are globals, reset before each test so that one case's value
        // cannot leak into the next.
        MoveStatus = 77;
        MoveMode = false;
    }
};

TEST_F(MoveOrCopyTest, MoveWithinOneDriveRenames) {
    write_host("c/in/foo.zip", "archive");
    make_host_dir("c/bad");
    struct stat before {};
    // Comparing inodes before and after tells a rename from a copy, because a copy would make a
    // new inode.
    stat(host("c/in/foo.zip").c_str(), &before);
    MoveMode = true;
    EXPECT_EQ(MoveOrCopy("C:\\IN\\FOO.ZIP", "C:\\BAD\\FOO.ZIP"), 0);
    struct stat after {};
    ASSERT_EQ(stat(host("c/bad/FOO.ZIP").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // renamed, not copied
    EXPECT_FALSE(host_exists("c/in/foo.zip"));
}

TEST_F(MoveOrCopyTest, MoveAcrossDrivesCopiesThenDeletes) {
    write_host("c/in/foo.zip", std::string(100000, 'z'));
    make_host_dir("d/vir");
    ASSERT_TRUE(Dos().set_file_time("C:\\IN\\FOO.ZIP", PackDosDateTime({1991, 1, 1, 0, 0, 0})));
    MoveMode = true;
    // Lowercase paths are accepted, and the target is created with an uppercase name.
    EXPECT_EQ(MoveOrCopy("c:\\in\\foo.zip", "d:\\vir\\foo.zip"), 0);
    EXPECT_EQ(read_host("d/vir/FOO.ZIP"), std::string(100000, 'z'));
    EXPECT_FALSE(host_exists("c/in/foo.zip"));
    // The copy carries the current date, not the source's.
    EXPECT_GE(UnpackDosDateTime(*Dos().get_file_time("D:\\VIR\\FOO.ZIP")).year, 2024);
}

TEST_F(MoveOrCopyTest, CopyKeepsSourceAndReplacesTarget) {
    write_host("c/a.txt", "new");
    write_host("d/a.txt", "old and longer");
    // Without MoveMode this copies, and the longer old target is cut down to the new content.
    EXPECT_EQ(MoveOrCopy("C:\\A.TXT", "D:\\A.TXT"), 0);
    EXPECT_EQ(read_host("c/a.txt"), "new");
    EXPECT_EQ(read_host("d/a.txt"), "new");
}

TEST_F(MoveOrCopyTest, NothingToDoCases) {
    write_host("c/a.zip", "keep");
    // Identical source and target count as nothing to do, and the file is left untouched.
    EXPECT_EQ(MoveOrCopy("C:\\A.ZIP", "C:\\A.ZIP"), 1);
    EXPECT_EQ(MoveOrCopy("c:\\a.zip", "C:\\A.ZIP"), 1);  // one file, two spellings
    EXPECT_EQ(read_host("c/a.zip"), "keep");
    // A wildcard source with a single-name target counts as nothing to do.
    EXPECT_EQ(MoveOrCopy("C:\\*.ZIP", "D:\\ONE.ZIP"), 1);
    EXPECT_EQ(MoveOrCopy("", "D:\\ONE.ZIP"), 2);
    EXPECT_EQ(MoveOrCopy("C:\\A.ZIP", ""), 2);
    MoveStatus = 42;
    EXPECT_EQ(MoveOrCopy("C:\\NONE.ZIP", "D:\\NONE.ZIP"), 42);  // nothing matched: status kept
}

TEST_F(MoveOrCopyTest, WildcardCopiesEveryPlainMatch) {
    write_host("c/up/one.zip", "1");
    write_host("c/up/two.zip", "2");
    write_host("c/up/three.arj", "3");
    write_host("c/up/hid.zip", "h");
    // Only HID.ZIP is hidden, so the result shows that the wildcard copy skips non-plain files as
    // well as other extensions.
    ASSERT_TRUE(Dos().set_attributes("C:\\UP\\HID.ZIP", attr::kHidden));
    make_host_dir("d/save");
    EXPECT_EQ(MoveOrCopy("C:\\UP\\*.ZIP", "D:\\SAVE\\*.ZIP"), 0);
    EXPECT_EQ(read_host("d/save/ONE.ZIP"), "1");
    EXPECT_EQ(read_host("d/save/TWO.ZIP"), "2");
    EXPECT_FALSE(host_exists("d/save/THREE.ARJ"));
    EXPECT_FALSE(host_exists("d/save/HID.ZIP"));
}

TEST_F(MoveOrCopyTest, LockedSourceLeavesItsErrorAndTheFile) {
    write_host("c/busy.zip", "data");
    // Holding the file open read-write locks it against the move, which returns DOS code 5 and
    // creates no target.
    auto held = Dos().open("C:\\BUSY.ZIP", OpenMode::ReadWrite);
    ASSERT_TRUE(held);
    MoveMode = true;
    EXPECT_EQ(MoveOrCopy("C:\\BUSY.ZIP", "D:\\BUSY.ZIP"), 5);
    EXPECT_TRUE(host_exists("c/busy.zip"));
    EXPECT_FALSE(host_exists("d/BUSY.ZIP"));
}

TEST_F(MoveOrCopyTest, UnwritableTargetKeepsSource) {
    write_host("c/a.zip", "data");
    MoveMode = true;
    // The missing NODIR directory gives 3, and the move leaves the source in place.
    EXPECT_EQ(MoveOrCopy("C:\\A.ZIP", "D:\\NODIR\\A.ZIP"), 3);
    EXPECT_EQ(read_host("c/a.zip"), "data");
}

}  // namespace
}  // namespace mrv
