/*
 * Tests WILDDEL, which deletes the files matching a pattern in a directory and, given *.*, removes
 * its subdirectories too, logging through the debug writer. The fixture builds a work tree with a
 * hidden file and a read-only file and collects the debug lines. In normal mode hidden files go
 * while read-only files are logged and kept; QuickDelete keeps both kinds; ClearAttrTree run
 * beforehand lets everything go. After the call, the current directory of the drive it worked on
 * is back to what it was, and the current drive is unchanged.
 */
#include "common/files/wild_delete.h"

#include <vector>

#include "common/debug_hook.h"
#include "common/run_error.h"
#include "platform/dos_attributes.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

class WildDelete : public test::TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        // QuickDelete is global; resetting it here and in TearDown keeps one test's quick mode out
        // of the others.
        QuickDelete = false;
        // Every debug line is collected so tests can check what was logged.
        SetDebugWriter([this](std::string_view line) { debug_.emplace_back(line); });
        // A work tree as an unpacked archive leaves it: nested directories,
        // a hidden file and a read-only file at the top.
        write_host("c/mrv-tmp.001/a.txt");
        write_host("c/mrv-tmp.001/b.zip");
        write_host("c/mrv-tmp.001/hidden.txt");
        write_host("c/mrv-tmp.001/ro.txt");
        write_host("c/mrv-tmp.001/sub/inner.txt");
        write_host("c/mrv-tmp.001/sub/deeper/x.dat");
        ASSERT_TRUE(Dos().set_attributes("C:\\MRV-TMP.001\\HIDDEN.TXT", attr::kHidden));
        ASSERT_TRUE(Dos().set_attributes("C:\\MRV-TMP.001\\RO.TXT", attr::kReadOnly));
        // Start in C's root so tests can check that the directory is put back.
        ASSERT_TRUE(Dos().change_dir("C:\\"));
    }
    void TearDown() override {
        // The writer captures this fixture, so it is removed before the fixture goes away.
        SetDebugWriter(nullptr);
        QuickDelete = false;
        TempDrives::TearDown();
    }
    std::vector<std::string> left() {
        std::vector<std::string> names;
        // Every entry except volume labels is listed, including hidden and read-only files and
        // directories, so protected leftovers show up.
        if (auto found = Dos().find_all("C:\\MRV-TMP.001\\*.*", attr::kAnyFile & ~attr::kVolume)) {
            for (const auto& e : *found) {
                // A directory's own dot entries are not leftovers.
                if (e.name != "." && e.name != "..") names.push_back(e.name);
            }
        }
        return names;
    }

    std::vector<std::string> debug_;
};

TEST_F(WildDelete, NormalVariantDeletesHiddenAndLogsReadOnly) {
    WILDDEL("C:\\MRV-TMP.001\\*.*");
    // SUB and its nested contents are gone, and only the top-level read-only file remains.
    EXPECT_EQ(left(), (std::vector<std::string>{"RO.TXT"}));
    EXPECT_EQ(debug_.front(), "WILDDEL : C:\\MRV-TMP.001\\*.*");
    EXPECT_NE(std::find(debug_.begin(), debug_.end(), "WILDDEL Error erasing : RO.TXT"), debug_.end());
    EXPECT_EQ(*Dos().current_dir('C'), "\\");  // put back
}

TEST_F(WildDelete, AfterClearAttrTreeEverythingGoes) {
    write_host("c/mrv-tmp.001/sub/ro2.txt");
    ASSERT_TRUE(Dos().set_attributes("C:\\MRV-TMP.001\\SUB\\RO2.TXT", attr::kReadOnly | attr::kSystem));
    ClearAttrTree("C:\\MRV-TMP.001");
    // Read-only and system are cleared even inside a subdirectory, leaving only the archive bit.
    EXPECT_EQ(*Dos().get_attributes("C:\\MRV-TMP.001\\SUB\\RO2.TXT"), attr::kArchive);
    WILDDEL("C:\\MRV-TMP.001\\*.*");
    EXPECT_TRUE(left().empty());
    EXPECT_TRUE(Dos().remove_dir("C:\\MRV-TMP.001"));
}

TEST_F(WildDelete, QuickVariantLeavesProtectedFiles) {
    QuickDelete = true;
    WILDDEL("C:\\MRV-TMP.001\\*.*");
    EXPECT_EQ(left(), (std::vector<std::string>{"HIDDEN.TXT", "RO.TXT"}));
}

TEST_F(WildDelete, PatternDeletesOnlyMatches) {
    WILDDEL("C:\\MRV-TMP.001\\*.ZIP");
    // Only B.ZIP is deleted, and with a specific pattern SUB is not removed.
    EXPECT_EQ(left(), (std::vector<std::string>{"A.TXT", "HIDDEN.TXT", "RO.TXT", "SUB"}));
}

TEST_F(WildDelete, MissingDirectoryOnlyLogs) {
    WILDDEL("C:\\NONE\\*.*");
    // A directory that cannot be entered is only logged, and no exception escapes.
    EXPECT_EQ(debug_.back(), "WILDDEL Error ChDir : C:\\NONE");
}

TEST_F(WildDelete, SubdirectoryThatCannotGoIsRunTimeError) {
    write_host("c/mrv-tmp.001/sub/locked.txt");
    ASSERT_TRUE(Dos().set_attributes("C:\\MRV-TMP.001\\SUB\\LOCKED.TXT", attr::kReadOnly));
    // A read-only file in a subdirectory keeps that directory from being removed, and this raises
    // RunTimeError, unlike a read-only file at the top.
    EXPECT_THROW(WILDDEL("C:\\MRV-TMP.001\\*.*"), RunTimeError);
}

TEST_F(WildDelete, OtherDrivesDirectoryIsPutBackToo) {
    write_host("d/work/x.tmp");
    WILDDEL("D:\\WORK\\*.*");
    // Working on D does not move the current drive away from C.
    EXPECT_EQ(Dos().current_drive(), 'C');
    EXPECT_EQ(*Dos().current_dir('D'), "\\");
    EXPECT_TRUE(Dos().remove_dir("D:\\WORK"));  // not D's current directory
}

}  // namespace
}  // namespace mrv
