/*
 * Tests splitting DOS path text into a directory part that keeps its trailing backslash or drive
 * colon, a name and an extension, and tests the backslash and wildcard helpers.
 */
#include "base/dos_path_text.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(DosPathText, SplitsDirectoryNameAndExtension) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\MRV\\FOO.ZIP", "C:\\MRV\\", "FOO", ".ZIP"},
        {"FOO", "", "FOO", ""},
        {"C:FOO.A", "C:", "FOO", ".A"},
        {"\\*.*", "\\", "*", ".*"},
        {"C:\\MRV\\..", "C:\\MRV\\", "..", ""},
        {"C:\\DIR.X\\NOEXT", "C:\\DIR.X\\", "NOEXT", ""},
    };
    // As "C:\\DIR.X\\NOEXT" shows, a dot in a directory name is no extension, because only the
    // last component is split.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto p = SplitDosPath(c.path);
        EXPECT_EQ(p.dir, c.dir);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.ext, c.ext);
    }
}

TEST(DosPathText, BackslashesAndWildcards) {
    EXPECT_EQ(AddBackslash(""), "\\");
    EXPECT_EQ(AddBackslash("C:\\MRV"), "C:\\MRV\\");
    // A path that already ends in a backslash gets no second one, while an empty path becomes the
    // single root backslash.
    EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
    EXPECT_EQ(DropBackslash("C:\\MRV\\"), "C:\\MRV");
    EXPECT_EQ(DropBackslash("C:\\MRV"), "C:\\MRV");
    EXPECT_TRUE(HasWildcard("*.ZIP"));
    EXPECT_TRUE(HasWildcard("A?"));
    EXPECT_FALSE(HasWildcard(""));
    EXPECT_FALSE(HasWildcard("C:\\FOO.ZIP"));
}

}  // namespace
}  // namespace mrv
