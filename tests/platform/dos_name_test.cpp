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
    // Pinned: the aliases are stored in file lists and check databases, so
    // the hash must never change.
    const std::pair<const char*, const char*> cases[] = {
        {"Linux Upload 2026.zip", "LIN~41OM.ZIP"},
        {"Linux Update.zip", "LIN~CIPK.ZIP"},
        {"My Long Name.tar.gz", "MYL~U7VQ.GZ"},
        {"x.com.", "X~NXG5.COM"},   // DOS reads it as X.COM: the extension stays
        {"x.com ", "X~C0Y7.COM"},
        {".bashrc", "BAS~VYHR"},
        {"a+b.txt", "A_B~5EUI.TXT"},
        {"\xC3\xBC" "bung.arj", "_BU~ULAL.ARJ"},  // "übung.arj"
        {"...", "_~3YHT"},
        {"game.zip", "GAM~93JG.ZIP"},  // the loser of a case twin
    };
    for (const auto& [host, alias] : cases) {
        SCOPED_TRACE(host);
        EXPECT_EQ(AliasCandidate(host, 1), alias);
        const std::string next = AliasCandidate(host, 2);
        EXPECT_NE(next, alias);
        EXPECT_EQ(next.substr(0, next.find('~')), std::string(alias).substr(0, std::string(alias).find('~')));
    }
}

}  // namespace
}  // namespace mrv
