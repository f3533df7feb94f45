/*
 * Tests the DOS view of host directories on fixture drives: conversion between host and DOS paths,
 * including aliases for long names and a Z: drive for paths outside every mapping, relative paths
 * resolved per drive, case-insensitive lookup that keeps the host spelling, DOS error codes, file
 * times and attributes, wildcard searches and deletion. Later tests compare the filesystem
 * object's answers with a freshly built DosFileSystem over the same host directory, so a cached
 * listing must match what a first look finds, both after the program's own changes and after
 * changes made behind its back.
 */
#include "platform/dos_filesystem.h"

#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "base/dos_datetime.h"
#include "platform/dir_search.h"
#include "platform/dos_attributes.h"
#include "platform/host_clock.h"
#include "tests/support/temp_drives.h"

namespace mrv {
namespace {

using DosFs = test::TempDrives;

// Gives the entry names of a search, or an empty list when the search failed, so two failed
// searches compare equal.
std::vector<std::string> Names(const Result<std::vector<DosDirEntry>>& found) {
    std::vector<std::string> names;
    if (found) {
        for (const auto& e : *found) names.push_back(e.name);
    }
    return names;
}

TEST_F(DosFs, HostAndDosPathsRoundTripOnTwoDrives) {
    write_host("c/bbs/files/foo.zip");
    write_host("d/Upload/Some Long Name.arj");
    // The long host name has no 8.3 form, so its DOS name is the first alias candidate; existing
    // names of any case come out upper-cased, and a drive root alone ends in a backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"c/bbs/files/foo.zip", "C:\\BBS\\FILES\\FOO.ZIP"},
        {"d/Upload/Some Long Name.arj", "D:\\UPLOAD\\" + AliasCandidate("Some Long Name.arj", 1)},
        {"d/Upload", "D:\\UPLOAD"},
        {"c", "C:\\"},
        {"c/bbs/new.txt", "C:\\BBS\\NEW.TXT"},  // not there yet: its own name
    };
    for (const auto& [rel, dos] : cases) {
        SCOPED_TRACE(rel);
        auto got = fs().dos_path_of_host(host(rel));
        ASSERT_TRUE(got) << describe(got.error());
        EXPECT_EQ(*got, dos);
        auto back = fs().host_path_of(dos);
        ASSERT_TRUE(back);
        // A name not there yet comes back as the DOS side spells it.
        EXPECT_EQ(*back, host(rel == "c/bbs/new.txt" ? "c/bbs/NEW.TXT" : rel));
    }
    // A long name that is not on disk has no alias yet, so it has no DOS path at all.
    EXPECT_FALSE(fs().dos_path_of_host(host("c/bbs/a new long name.txt")));
    // Outside both drives a host path still has a DOS name on Z:.
    write_host("elsewhere/x.txt");
    auto z = fs().dos_path_of_host(host("elsewhere/x.txt"));
    ASSERT_TRUE(z);
    // Only the Z: prefix is checked, since the rest depends on where the fixture's temporary tree
    // sits.
    EXPECT_EQ(z->substr(0, 3), "Z:\\");
    EXPECT_EQ(*fs().host_path_of(*z), host("elsewhere/x.txt"));
}

TEST_F(DosFs, RelativePathsFollowCurrentDriveAndDirectory) {
    make_host_dir("c/mrv/work");
    make_host_dir("d/in");
    ASSERT_TRUE(fs().change_dir("C:\\MRV"));
    ASSERT_TRUE(fs().change_dir("d:\\in"));
    EXPECT_EQ(fs().current_drive(), 'C');  // changing D's directory leaves the drive
    // Relative paths use the current drive C and its directory \MRV, while "D:x.zip" uses D's own
    // current directory.
    EXPECT_EQ(fs().absolute("work\\x.zip")->text(), "C:\\MRV\\WORK\\X.ZIP");
    EXPECT_EQ(fs().absolute("D:x.zip")->text(), "D:\\IN\\X.ZIP");
    EXPECT_EQ(fs().absolute("..\\A.B")->text(), "C:\\A.B");
    EXPECT_EQ(fs().absolute("\\A/B/./c")->text(), "C:\\A\\B\\C");
    // Going above a root is PathNotFound, an unmapped letter is InvalidDrive, and a space makes
    // the component an invalid name, reported as PathNotFound.
    EXPECT_EQ(fs().absolute("C:\\..").error(), DosError::PathNotFound);
    EXPECT_EQ(fs().absolute("Q:\\X").error(), DosError::InvalidDrive);
    EXPECT_EQ(fs().absolute("C:\\A B\\X").error(), DosError::PathNotFound);
    ASSERT_TRUE(fs().select_drive('d'));
    // current_dir gives the directory without the drive letter, and select_drive accepted a
    // lower-case letter.
    EXPECT_EQ(*fs().current_dir(), "\\IN");
    EXPECT_EQ(fs().select_drive('Q').error(), DosError::InvalidDrive);
}

TEST_F(DosFs, LookupIsCaseInsensitiveAndKeepsHostSpelling) {
    write_host("c/Files/ReadMe.txt", "old");
    {
        auto f = fs().create("C:\\FILES\\README.TXT");
        ASSERT_TRUE(f);
        const std::string text = "new";
        // Creating over an existing name truncates and writes through the host's ReadMe.txt
        // instead of making a second, upper-case file.
        ASSERT_EQ(*f->write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 3u);
    }
    EXPECT_EQ(read_host("c/Files/ReadMe.txt"), "new");
    EXPECT_FALSE(host_exists("c/Files/README.TXT"));
    // A new entry gets the name the DOS side gives.
    ASSERT_TRUE(fs().create("c:\\files\\new.txt"));
    EXPECT_TRUE(host_exists("c/Files/NEW.TXT"));
}

TEST_F(DosFs, ErrorCodes) {
    write_host("c/dir/file.txt");
    write_host("c/full/x.txt");
    write_host("c/ro.txt");
    // The file has no write permission bits, so every write access is refused while a read-only
    // open still works.
    chmod(host("c/ro.txt").c_str(), 0444);

    EXPECT_EQ(fs().open("C:\\DIR\\MISSING.TXT", OpenMode::ReadOnly).error(), DosError::FileNotFound);
    EXPECT_EQ(fs().open("C:\\NODIR\\FILE.TXT", OpenMode::ReadOnly).error(), DosError::PathNotFound);
    // A file used as a directory component gives PathNotFound, while a directory opened as a file
    // gives AccessDenied.
    EXPECT_EQ(fs().open("C:\\DIR\\FILE.TXT\\X", OpenMode::ReadOnly).error(), DosError::PathNotFound);
    EXPECT_EQ(fs().open("C:\\DIR", OpenMode::ReadOnly).error(), DosError::AccessDenied);
    EXPECT_EQ(fs().open("C:\\RO.TXT", OpenMode::ReadWrite).error(), DosError::AccessDenied);
    EXPECT_TRUE(fs().open("C:\\RO.TXT", OpenMode::ReadOnly));
    EXPECT_EQ(fs().create("C:\\NODIR\\NEW.TXT").error(), DosError::PathNotFound);
    EXPECT_EQ(fs().create("C:\\RO.TXT").error(), DosError::AccessDenied);
    // create_new refuses an existing name whatever its case and whether it is a file or a
    // directory.
    EXPECT_EQ(fs().create_new("C:\\dir\\FILE.TXT").error(), DosError::FileExists);
    EXPECT_EQ(fs().create_new("C:\\DIR").error(), DosError::FileExists);
    EXPECT_EQ(fs().create_new("C:\\NODIR\\NEW.TXT").error(), DosError::PathNotFound);
    EXPECT_TRUE(fs().create_new("C:\\DIR\\NEW.TXT"));
    EXPECT_EQ(fs().create_new("C:\\DIR\\NEW.TXT").error(), DosError::FileExists);

    // Renaming onto an existing file is refused, and renaming between drives gives NotSameDevice.
    EXPECT_EQ(fs().rename("C:\\DIR\\FILE.TXT", "C:\\RO.TXT").error(), DosError::AccessDenied);
    EXPECT_EQ(fs().rename("C:\\DIR\\FILE.TXT", "D:\\FILE.TXT").error(), DosError::NotSameDevice);
    EXPECT_EQ(fs().rename("C:\\DIR\\NONE.TXT", "C:\\X.TXT").error(), DosError::FileNotFound);
    EXPECT_EQ(fs().remove_file("C:\\RO.TXT").error(), DosError::AccessDenied);
    EXPECT_EQ(fs().remove_file("C:\\DIR").error(), DosError::AccessDenied);
    EXPECT_EQ(fs().remove_file("C:\\DIR\\NONE.TXT").error(), DosError::FileNotFound);

    // make_dir on an existing name and remove_dir on a non-empty directory both give AccessDenied.
    EXPECT_EQ(fs().make_dir("C:\\DIR").error(), DosError::AccessDenied);
    EXPECT_EQ(fs().make_dir("C:\\NODIR\\SUB").error(), DosError::PathNotFound);
    EXPECT_EQ(fs().remove_dir("C:\\FULL").error(), DosError::AccessDenied);
    EXPECT_EQ(fs().remove_dir("C:\\NODIR").error(), DosError::PathNotFound);
    ASSERT_TRUE(fs().make_dir("C:\\EMPTY"));
    ASSERT_TRUE(fs().change_dir("C:\\EMPTY"));
    // A drive's current directory cannot be removed; changing back to the root first lets the
    // removal succeed.
    EXPECT_EQ(fs().remove_dir("C:\\EMPTY").error(), DosError::CurrentDirectory);
    ASSERT_TRUE(fs().change_dir("C:\\"));
    EXPECT_TRUE(fs().remove_dir("C:\\EMPTY"));
    EXPECT_EQ(fs().change_dir("C:\\EMPTY").error(), DosError::PathNotFound);
}

TEST_F(DosFs, RenameMovesWithinDriveAndKeepsContents) {
    write_host("c/a/one.zip", "payload");
    make_host_dir("c/b");
    ASSERT_TRUE(fs().rename("C:\\A\\ONE.ZIP", "C:\\B\\TWO.ZIP"));
    EXPECT_FALSE(host_exists("c/a/one.zip"));
    EXPECT_EQ(read_host("c/b/TWO.ZIP"), "payload");
}

TEST_F(DosFs, DatesComeFromMtimeRoundedToTwoSeconds) {
    write_host("c/x.zip");
    const DosDateTime when{1995, 6, 7, 12, 34, 57};
    const std::uint32_t packed = PackDosDateTime(when);
    ASSERT_TRUE(fs().set_file_time("C:\\X.ZIP", packed));
    // DOS packs seconds in two-second steps, so 57 is stored as 28 and unpacks as 56; the host
    // mtime, packed again by PackedFromHostTime, gives the same value.
    EXPECT_EQ(UnpackDosDateTime(*fs().get_file_time("C:\\X.ZIP")), (DosDateTime{1995, 6, 7, 12, 34, 56}));
    struct stat st {};
    ASSERT_EQ(stat(host("c/x.zip").c_str(), &st), 0);
    EXPECT_EQ(PackedFromHostTime(st.st_mtime), packed);
    // An odd host second shows as the even one below it.
    auto f = fs().open("C:\\X.ZIP", OpenMode::ReadWrite);
    ASSERT_TRUE(f);
    // Times can also be set and read through an open handle; the even second 58 comes back
    // unchanged, and the leap day is accepted.
    ASSERT_TRUE(f->set_time(PackDosDateTime({2020, 2, 29, 23, 59, 58})));
    EXPECT_EQ(UnpackDosDateTime(*f->get_time()).second, 58);
}

TEST_F(DosFs, AttributesLiveInPermissionsAndXattr) {
    write_host("c/f.txt");
    make_host_dir("c/sub");
    EXPECT_EQ(*fs().get_attributes("C:\\F.TXT"), attr::kArchive);  // nothing stored: archive
    EXPECT_EQ(*fs().get_attributes("C:\\SUB"), attr::kDirectory);
    // Read-only is kept by clearing the owner write bit, and the whole attribute set is also
    // stored as hex text in the user.DOSATTRIB extended attribute.
    ASSERT_TRUE(fs().set_attributes("C:\\F.TXT", attr::kHidden | attr::kReadOnly));
    EXPECT_EQ(*fs().get_attributes("C:\\F.TXT"), attr::kHidden | attr::kReadOnly);
    struct stat st {};
    stat(host("c/f.txt").c_str(), &st);
    EXPECT_FALSE(st.st_mode & S_IWUSR);
    // One byte is left out of the read so the buffer stays NUL-terminated for the string
    // comparison.
    char buf[16] = {};
    ASSERT_GT(getxattr(host("c/f.txt").c_str(), "user.DOSATTRIB", buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "0x3");
    ASSERT_TRUE(fs().set_attributes("C:\\F.TXT", attr::kArchive));
    EXPECT_EQ(*fs().get_attributes("C:\\F.TXT"), attr::kArchive);
    // The directory bit cannot be set on a file.
    EXPECT_EQ(fs().set_attributes("C:\\F.TXT", attr::kDirectory).error(), DosError::AccessDenied);
    // Samba's newer binary form starts with the same hex text.
    const char samba[] = "0x22\0\x04\x00\x01";
    // sizeof counts the embedded NUL bytes too, so the whole binary value is stored, and the
    // attributes read back follow its leading hex text.
    setxattr(host("c/sub").c_str(), "user.DOSATTRIB", samba, sizeof samba, 0);
    EXPECT_EQ(*fs().get_attributes("C:\\SUB"), attr::kDirectory | attr::kHidden | attr::kArchive);
}

TEST_F(DosFs, SearchFollowsDosAttributeRulesInStableOrder) {
    write_host("c/d/b.zip");
    write_host("c/d/a.zip");
    write_host("c/d/noext");
    write_host("c/d/hidden.zip");
    write_host("c/d/ro.zip");
    make_host_dir("c/d/sub.zip");
    ASSERT_TRUE(fs().set_attributes("C:\\D\\HIDDEN.ZIP", attr::kHidden));
    ASSERT_TRUE(fs().set_attributes("C:\\D\\RO.ZIP", attr::kReadOnly));

    // With no attribute bits a search skips hidden files and directories but still finds read-only
    // ones, and results come in name order.
    EXPECT_EQ(Names(fs().find_all("C:\\D\\*.ZIP", 0)), (std::vector<std::string>{"A.ZIP", "B.ZIP", "RO.ZIP"}));
    EXPECT_EQ(Names(fs().find_all("C:\\D\\*.ZIP", attr::kHidden)),
              (std::vector<std::string>{"A.ZIP", "B.ZIP", "HIDDEN.ZIP", "RO.ZIP"}));
    // Asking for directories adds them along with the "." and ".." entries, which sort first.
    EXPECT_EQ(Names(fs().find_all("C:\\D\\*.*", attr::kDirectory)),
              (std::vector<std::string>{".", "..", "A.ZIP", "B.ZIP", "NOEXT", "RO.ZIP", "SUB.ZIP"}));
    // A bare "*" matches only names without an extension.
    EXPECT_EQ(Names(fs().find_all("C:\\D\\*", 0)), (std::vector<std::string>{"NOEXT"}));
    EXPECT_EQ(Names(fs().find_all("C:\\*.*", attr::kDirectory)), (std::vector<std::string>{"D"}));  // no dots in a root
    // A search matching nothing gives NoMoreFiles, a missing directory PathNotFound and an
    // unmapped drive InvalidDrive.
    EXPECT_EQ(fs().find_all("C:\\D\\*.ARJ", 0).error(), DosError::NoMoreFiles);
    EXPECT_EQ(fs().find_all("C:\\NONE\\*.*", 0).error(), DosError::PathNotFound);
    EXPECT_EQ(fs().find_all("Q:\\*.*", 0).error(), DosError::InvalidDrive);

    // DirSearch applies the same rules one entry at a time; "?" matches at most one character, so
    // only the one-letter names match, and a file written without contents reports size 1.
    auto search = DirSearch::First(fs(), "C:\\D\\?.ZIP", 0);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->entry().name, "A.ZIP");
    EXPECT_EQ(search->entry().attr, attr::kArchive);
    EXPECT_EQ(search->entry().size, 1u);
    ASSERT_TRUE(search->Next());
    EXPECT_EQ(search->entry().name, "B.ZIP");
    // Past the last entry Next gives NoMoreFiles.
    EXPECT_EQ(search->Next().error(), DosError::NoMoreFiles);
}

TEST_F(DosFs, SearchSurvivesEntriesVanishing) {
    for (int i = 0; i < 5; ++i) write_host("c/w/f" + std::to_string(i) + ".txt");
    auto search = DirSearch::First(fs(), "C:\\W\\*.*", 0);
    ASSERT_TRUE(search);
    // The search already holds its listing, so removing the directory behind it does not cut the
    // walk short.
    std::filesystem::remove_all(host("c/w"));
    // Counting starts at one for the entry First already gave.
    int seen = 1;
    while (search->Next()) ++seen;
    EXPECT_EQ(seen, 5);
    // New lookups and searches see that the directory is gone.
    EXPECT_EQ(fs().open("C:\\W\\F1.TXT", OpenMode::ReadOnly).error(), DosError::PathNotFound);
    EXPECT_EQ(fs().find_all("C:\\W\\*.*", 0).error(), DosError::PathNotFound);
}

TEST_F(DosFs, NewEntriesAreSeenRightAway) {
    make_host_dir("c/up");
    EXPECT_EQ(fs().open("C:\\UP\\LATE.ZIP", OpenMode::ReadOnly).error(), DosError::FileNotFound);
    // Another process drops a file in with a lower-case name within the same
    // time-stamp tick as the listing above.
    write_host("c/up/late.zip");
    // A name looked up and not found must not stay cached as missing, even when the directory's
    // time stamp has not moved on.
    EXPECT_TRUE(fs().open("C:\\UP\\LATE.ZIP", OpenMode::ReadOnly));
    write_host("c/up/Another Long One.zip");
    // A long name added later is reachable through its first alias candidate.
    EXPECT_TRUE(fs().open("C:\\UP\\" + AliasCandidate("Another Long One.zip", 1), OpenMode::ReadOnly));
}

TEST_F(DosFs, NeverWritesThroughSymbolicLinks) {
    write_host("outside.txt", "keep");
    make_host_dir("c/work");
    ASSERT_EQ(symlink(host("outside.txt").c_str(), host("c/work/FILE_ID.DIZ").c_str()), 0);
    // Creating or opening for write through a symbolic link is refused, so the target outside the
    // drive keeps its content.
    EXPECT_EQ(fs().create("C:\\WORK\\FILE_ID.DIZ").error(), DosError::AccessDenied);
    EXPECT_EQ(fs().open("C:\\WORK\\FILE_ID.DIZ", OpenMode::WriteOnly).error(), DosError::AccessDenied);
    EXPECT_EQ(read_host("outside.txt"), "keep");
    EXPECT_TRUE(fs().remove_file("C:\\WORK\\FILE_ID.DIZ"));  // the link goes, its target stays
    EXPECT_TRUE(host_exists("outside.txt"));
}

TEST_F(DosFs, DeleteMatchingLeavesProtectedFiles) {
    write_host("c/t/a.tmp");
    write_host("c/t/b.tmp");
    write_host("c/t/h.tmp");
    write_host("c/t/r.tmp");
    write_host("c/t/keep.txt");
    ASSERT_TRUE(fs().set_attributes("C:\\T\\H.TMP", attr::kHidden));
    ASSERT_TRUE(fs().set_attributes("C:\\T\\R.TMP", attr::kReadOnly));
    // Hidden and read-only matches are left alone, so only A.TMP and B.TMP of the four go; the
    // result is the number deleted.
    EXPECT_EQ(*fs().delete_matching("C:\\T\\*.TMP"), 2);
    EXPECT_EQ(Names(fs().find_all("C:\\T\\*.*", attr::kHidden)),
              (std::vector<std::string>{"H.TMP", "KEEP.TXT", "R.TMP"}));
    // When nothing matches, delete_matching gives FileNotFound, not the NoMoreFiles of a search.
    EXPECT_EQ(fs().delete_matching("C:\\T\\*.ARJ").error(), DosError::FileNotFound);
}

TEST_F(DosFs, DiskSpaceOfMappedDrive) {
    auto space = fs().disk_space('C');
    ASSERT_TRUE(space);
    EXPECT_GT(space->total_bytes, 0u);
    // Free space is at most the total, and an unmapped letter has no space to report.
    EXPECT_LE(space->free_bytes, space->total_bytes);
    EXPECT_EQ(fs().disk_space('Q').error(), DosError::InvalidDrive);
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

// The program's own creates, renames and deletes keep the cached listing up
// to date: what a search then finds, aliases included, is what a fresh look
// at the directory finds.
TEST_F(DosFs, OwnChangesKeepTheCachedListingRight) {
    write_host("c/up/Some Long Name.zip");
    write_host("c/up/Some Longer Name.zip");
    write_host("c/up/readme.txt");
    // Settle the directory, so that its listing is trusted as it stands.
    const timespec old_times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    // The access time is left as it is (UTIME_OMIT) and the modification time set to a fixed time
    // long past, so the directory is not changing within the current time-stamp tick.
    ASSERT_EQ(utimensat(AT_FDCWD, host("c/up").c_str(), old_times, 0), 0);
    // This first search fills the cached listing that the steps below must keep right.
    ASSERT_TRUE(fs().find_all("C:\\UP\\*.*", 0));
    // Taken before any step, so the delete step removes the long name by its alias.
    const auto aliased = fs().dos_path_of_host(host("c/up/Some Long Name.zip"));
    ASSERT_TRUE(aliased);
    // Turns a Result holding a value into a plain Status so every step has the same type.
    auto as_done = [](const auto& r) { return r ? Ok() : Status(r.error()); };
    // The steps run in order and build on one another: the rename needs the file the first create
    // made, and the pattern delete removes the .TXT files the earlier steps left.
    const std::vector<std::pair<const char*, std::function<Status()>>> steps = {
        {"create", [&] { return as_done(fs().create("C:\\UP\\NEW.TXT")); }},
        {"create new", [&] { return as_done(fs().create_new("C:\\UP\\OTHER.TXT")); }},
        {"rename", [&] { return fs().rename("C:\\UP\\NEW.TXT", "C:\\UP\\RENAMED.TXT"); }},
        {"delete an aliased name", [&] { return fs().remove_file(*aliased); }},
        {"make a directory", [&] { return fs().make_dir("C:\\UP\\SUB"); }},
        {"delete by pattern", [&] { return as_done(fs().delete_matching("C:\\UP\\*.TXT")); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(step());
        // A new DosFileSystem with only C: mapped has no cached state, so its listing is what the
        // directory really holds.
        DriveMap map;
        map.set('C', host("c"));
        DosFileSystem fresh(std::move(map));
        EXPECT_EQ(Names(fs().find_all("C:\\UP\\*.*", attr::kDirectory)),
                  Names(fresh.find_all("C:\\UP\\*.*", attr::kDirectory)));
        // A name never created must stay missing, so no change leaves a stale entry behind.
        EXPECT_FALSE(fs().get_attributes("C:\\UP\\NOTHERE.TXT"));
    }
}

}  // namespace
}  // namespace mrv

namespace mrv {
namespace {

// Another node changes a directory right after this process looked at it or
// changed it itself, within the same time-stamp tick (a test runs far
// faster than a tick): the change is seen all the same, in a search and in
// a lookup, whatever name it has.
TEST_F(DosFs, OthersChangesRightAfterOwnLooksAndChangesAreSeen) {
    // "A search" does nothing beyond the listing that every round takes before its step.
    const std::vector<std::pair<const char*, std::function<Status(const std::string&)>>> own = {
        {"a search", [&](const std::string&) { return Status(Ok()); }},
        {"a create", [&](const std::string& dir) {
             auto f = fs().create(dir + "\\NEW.TXT");
             return f ? Ok() : Status(f.error());
         }},
        {"a rename", [&](const std::string& dir) { return fs().rename(dir + "\\KEEP.TXT", dir + "\\KEPT.TXT"); }},
        {"a rename to another directory", [&](const std::string& dir) {
             return fs().rename(dir + "\\KEEP.TXT", "C:\\ELSE\\KEPT.TXT");
         }},
        {"a delete", [&](const std::string& dir) { return fs().remove_file(dir + "\\KEEP.TXT"); }},
    };
    make_host_dir("c/else");
    int n = 0;
    for (const auto& [what, step] : own) {
        SCOPED_TRACE(what);
        // Numbered directories UP1 to UP5 give every step a directory that has been looked at only
        // once.
        const std::string rel = "c/up" + std::to_string(++n);
        const std::string dir = "C:\\UP" + std::to_string(n);
        write_host(rel + "/keep.txt");
        write_host(rel + "/gone.txt");
        // This listing is what the later checks must not answer from.
        ASSERT_TRUE(fs().find_all(dir + "\\*.*", 0));
        write_host(rel + "/early.zip");  // between the look and the own change
        ASSERT_TRUE(step(dir));
        write_host(rel + "/late.zip");
        write_host(rel + "/A Long Late Name.zip");
        // These changes by another process follow the own step at once, well within one time-stamp
        // tick.
        std::filesystem::remove(host(rel + "/gone.txt"));

        DriveMap map;
        map.set('C', host("c"));
        DosFileSystem fresh(std::move(map));
        // The cached view must list exactly what a fresh DosFileSystem lists.
        EXPECT_EQ(Names(fs().find_all(dir + "\\*.*", 0)), Names(fresh.find_all(dir + "\\*.*", 0)));
        EXPECT_TRUE(fs().open(dir + "\\EARLY.ZIP", OpenMode::ReadOnly));
        EXPECT_TRUE(fs().open(dir + "\\LATE.ZIP", OpenMode::ReadOnly));
        EXPECT_TRUE(fs().open(dir + "\\" + AliasCandidate("A Long Late Name.zip", 1), OpenMode::ReadOnly));
        // A file another process removed must not still be found.
        EXPECT_EQ(fs().open(dir + "\\GONE.TXT", OpenMode::ReadOnly).error(), DosError::FileNotFound);
        // Clears the target of the cross-directory rename; the result is ignored, since in the
        // other rounds there is no such file.
        fs().remove_file("C:\\ELSE\\KEPT.TXT");
    }
}

// A directory another process replaces (deleted and made again, or moved
// away and another put in its place) is read anew, never answered from the
// listing of the one that went.
TEST_F(DosFs, ADirectoryReplacedUnderItsNameIsReadAnew) {
    // Runs once with the directory deleted and once with it moved away, each time followed by a
    // new directory under the same name.
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved away" : "deleted");
        write_host("c/up/old.txt");
        // This search caches the listing of the directory that is about to go.
        ASSERT_EQ(Names(fs().find_all("C:\\UP\\*.*", 0)), std::vector<std::string>{"OLD.TXT"});
        if (moved) {
            std::filesystem::rename(host("c/up"), host("c/away"));
        } else {
            std::filesystem::remove_all(host("c/up"));
        }
        write_host("c/up/new.txt");
        EXPECT_EQ(Names(fs().find_all("C:\\UP\\*.*", 0)), std::vector<std::string>{"NEW.TXT"});
        // A name from the old directory's listing must not be found in its replacement.
        EXPECT_EQ(fs().open("C:\\UP\\OLD.TXT", OpenMode::ReadOnly).error(), DosError::FileNotFound);
        // Both trees are removed, whichever the round used, so the next round starts with neither
        // c/up nor c/away.
        std::filesystem::remove_all(host("c/up"));
        std::filesystem::remove_all(host("c/away"));
    }
}

}  // namespace
}  // namespace mrv
