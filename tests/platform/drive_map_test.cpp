/*
 * Tests drive-letter mappings: parsing a semicolon-separated list of letter=absolute-path entries,
 * to which Z: is added for the host root, refusing malformed or repeated letters, choosing the
 * drive whose root is the longest whole-directory prefix of a host path, and a default C: under
 * XDG_DATA_HOME that is created only when first used.
 */
#include "platform/drive_map.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(DriveMap, ParsesListAndAddsHostRootAsZ) {
    std::string error;
    // A colon after the letter and a trailing separator are both accepted; lookups take either
    // case, and letters() lists upper case in order.
    auto map = DriveMap::Parse("C=/srv/bbs;d:=/srv/files;", &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(*map->root('C'), "/srv/bbs");
    EXPECT_EQ(*map->root('d'), "/srv/files");
    EXPECT_EQ(*map->root('Z'), "/");
    EXPECT_EQ(map->root('E'), nullptr);
    EXPECT_EQ(map->letters(), (std::vector<char>{'C', 'D', 'Z'}));
}

TEST(DriveMap, RefusesBadEntries) {
    // A letter given twice (in either case) would leave one of two boards
    // unreachable without a word.
    for (const char* bad : {"C", "CC=/x", "1=/x", "C=relative", "C=", "C=/a;D=/b;c:=/c", "Z=/a;Z=/a"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(DriveMap::Parse(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(DriveMap, LongestRootWins) {
    auto map = DriveMap::Parse("C=/srv/bbs;D=/srv/bbs/files", nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->drive_for("/srv/bbs/files/a.zip"), 'D');
    // Roots match whole path components, so /srv/bbs/filesx falls back to C, and a path under no
    // root goes to Z.
    EXPECT_EQ(map->drive_for("/srv/bbs/filesx/a.zip"), 'C');
    EXPECT_EQ(map->drive_for("/srv/bbs"), 'C');
    EXPECT_EQ(map->drive_for("/etc/passwd"), 'Z');
}

TEST(DriveMap, DefaultDriveIsMadeOnlyWhenUsed) {
    const std::string tmp = std::filesystem::temp_directory_path() / ("mrv-dm-" + std::to_string(::getpid()));
    std::filesystem::remove_all(tmp);
    // The previous XDG_DATA_HOME is saved and restored so the test leaves the environment as it
    // found it.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", tmp.c_str(), 1);
    DriveMap map = DriveMap::Default();
    const std::string c = tmp + "/morvante/drive_c";
    ASSERT_NE(map.root('C'), nullptr);
    EXPECT_EQ(*map.root('C'), c);
    EXPECT_FALSE(std::filesystem::exists(c));  // a map alone makes nothing
    ASSERT_NE(map.root_for_use('C'), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(c));
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(tmp);
}

}  // namespace
}  // namespace mrv
