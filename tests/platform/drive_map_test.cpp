#include "platform/drive_map.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(DriveMap, ParsesListAndAddsHostRootAsZ) {
    std::string error;
    auto map = DriveMap::Parse("C=/srv/bbs;d:=/srv/files;", &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(*map->root('C'), "/srv/bbs");
    EXPECT_EQ(*map->root('d'), "/srv/files");
    EXPECT_EQ(*map->root('Z'), "/");
    EXPECT_EQ(map->root('E'), nullptr);
    EXPECT_EQ(map->letters(), (std::vector<char>{'C', 'D', 'Z'}));
}

TEST(DriveMap, RefusesBadEntries) {
    for (const char* bad : {"C", "CC=/x", "1=/x", "C=relative", "C="}) {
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
    EXPECT_EQ(map->drive_for("/srv/bbs/filesx/a.zip"), 'C');
    EXPECT_EQ(map->drive_for("/srv/bbs"), 'C');
    EXPECT_EQ(map->drive_for("/etc/passwd"), 'Z');
}

}  // namespace
}  // namespace mrv
