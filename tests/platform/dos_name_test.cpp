#include "platform/dos_name.h"

#include <gtest/gtest.h>

namespace mrv {
namespace {

TEST(DosName, WildcardTable) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"FOO.ZIP", "*.*", true},
        {"README", "*.*", true},
        {".", "*.*", true},
        {"FOO.ZIP", "*.ZIP", true},
        {"FOO.ZI", "*.ZIP", false},
        {"FOO.ZIP", "*", false},        // "*" is the name part only
        {"README", "*", true},
        {"README", "README.", true},    // a trailing dot: no extension
        {"README.TXT", "README.", false},
        {"FOO.ZIP", "F?O.ZIP", true},
        {"FO.ZIP", "FO?.ZIP", true},    // "?" matches nothing at the end
        {"FO.ZIP", "F?.ZIP", true},
        {"FOOO.ZIP", "FO?.ZIP", false},
        {"FOO.Z", "FOO.Z??", true},
        {"FOO.ZIP", "FOO.*", true},
        {"FOO", "FOO.*", true},
        {"FOOBAR.ZIP", "FOO*.ZIP", true},
        {"FOOBAR.ZIP", "FOO*BAZ.ZIP", true},  // after "*" the part is not looked at, as in DOS
        {"FOO.ZIP", ".ZIP", false},     // an extension alone matches no name
        {"FOO.ZIP", "BAR.ZIP", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches);
    }
}

TEST(DosName, CanonicalNames) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: invalid
    };
    const Case cases[] = {
        {"foo.zip", "FOO.ZIP"},
        {"Longfilename.text", "LONGFILE.TEX"},  // DOS cuts, it does not refuse
        {"FOO.", "FOO"},
        {"A.B.C", nullptr},
        {"A B", nullptr},
        {"A+B", nullptr},
        {"", nullptr},
        {".ZIP", nullptr},
        {"*.ZIP", nullptr},      // wildcards refused here
        {"MRV-TMP.001", "MRV-TMP.001"},
        {"\x81" "BER.TXT", "\x81" "BER.TXT"},  // CP437 bytes are name characters
        {"..", ".."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto got = CanonicalDosName(c.in, Wildcards::Refused, Truncation::LikeDos);
        if (c.out) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.out);
        } else {
            EXPECT_FALSE(got.has_value());
        }
    }
    EXPECT_EQ(CanonicalDosName("*.zip", Wildcards::Allowed, Truncation::LikeDos), "*.ZIP");
    EXPECT_FALSE(CanonicalDosName("LONGFILENAME", Wildcards::Refused, Truncation::Refused).has_value());
}

TEST(DosName, AliasCandidates) {
    EXPECT_EQ(AliasCandidate("My Long Name.tar.gz", 1), "MYLONG~1.GZ");
    EXPECT_EQ(AliasCandidate("longfilename.zip", 2), "LONGFI~2.ZIP");
    EXPECT_EQ(AliasCandidate("longfilename.zip", 10), "LONGF~10.ZIP");
    EXPECT_EQ(AliasCandidate(".bashrc", 1), "BASHRC~1");
    EXPECT_EQ(AliasCandidate("a+b.txt", 1), "A_B~1.TXT");
    EXPECT_EQ(AliasCandidate("übung.arj", 1), "_BUNG~1.ARJ");
    EXPECT_EQ(AliasCandidate("...", 1), "_~1");
}

}  // namespace
}  // namespace mrv
