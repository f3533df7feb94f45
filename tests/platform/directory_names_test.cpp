#include "platform/directory_names.h"

#include <set>

#include <gtest/gtest.h>

namespace mrv {
namespace {

std::string DosOf(const DirectoryNames& names, const std::string& host) {
    const std::string* d = names.dos_for_host(host);
    return d ? *d : "<none>";
}

TEST(DirectoryNames, CaseCollisionKeepsUpperSpellingAndAliasesTheOther) {
    const auto names = DirectoryNames::FromHostNames({"readme.txt", "README.TXT", "ReadMe.Txt"});
    EXPECT_EQ(DosOf(names, "README.TXT"), "README.TXT");
    EXPECT_EQ(DosOf(names, "ReadMe.Txt"), "README~1.TXT");
    EXPECT_EQ(DosOf(names, "readme.txt"), "README~2.TXT");
    ASSERT_NE(names.host_for("README.TXT"), nullptr);
    EXPECT_EQ(*names.host_for("README.TXT"), "README.TXT");
}

TEST(DirectoryNames, AliasesAreStableAndSkipRealNames) {
    const std::vector<std::string> dir{"Long File Name.zip", "LONGFI~1.ZIP", "long file other.zip", "x.zip"};
    const auto a = DirectoryNames::FromHostNames(dir);
    const auto b = DirectoryNames::FromHostNames({dir.rbegin(), dir.rend()});
    EXPECT_EQ(DosOf(a, "LONGFI~1.ZIP"), "LONGFI~1.ZIP");
    EXPECT_EQ(DosOf(a, "Long File Name.zip"), "LONGFI~2.ZIP");
    EXPECT_EQ(DosOf(a, "long file other.zip"), "LONGFI~3.ZIP");
    EXPECT_EQ(DosOf(a, "x.zip"), "X.ZIP");
    for (const auto& host : dir) EXPECT_EQ(DosOf(a, host), DosOf(b, host)) << host;
    // A name added that sorts after the others leaves them alone.
    auto more = dir;
    more.push_back("long file zzz.zip");
    const auto c = DirectoryNames::FromHostNames(more);
    for (const auto& host : dir) EXPECT_EQ(DosOf(a, host), DosOf(c, host)) << host;
    EXPECT_EQ(DosOf(c, "long file zzz.zip"), "LONGFI~4.ZIP");
}

TEST(DirectoryNames, EntriesSortedByDosNameAndUtf8Names) {
    const auto names = DirectoryNames::FromHostNames({"zeta", "Übung.txt", "alpha", "a b"});
    std::vector<std::string> dos;
    for (const auto& e : names.entries()) dos.push_back(e.dos);
    // "Übung.txt" is valid 8.3 in CP437 (9Ah); "a b" needs an alias.
    EXPECT_EQ(dos, (std::vector<std::string>{"AB~1", "ALPHA", "ZETA", "\x9A" "BUNG.TXT"}));
}

TEST(DirectoryNames, ManySimilarLongNamesGetDistinctAliases) {
    std::vector<std::string> host;
    for (int i = 0; i < 120; ++i) host.push_back("download-" + std::to_string(1000 + i) + ".zip");
    const auto names = DirectoryNames::FromHostNames(host);
    EXPECT_EQ(DosOf(names, "download-1000.zip"), "DOWNLO~1.ZIP");
    EXPECT_EQ(DosOf(names, "download-1009.zip"), "DOWNL~10.ZIP");
    EXPECT_EQ(DosOf(names, "download-1099.zip"), "DOWN~100.ZIP");
    std::set<std::string> unique;
    for (const auto& e : names.entries()) unique.insert(e.dos);
    EXPECT_EQ(unique.size(), host.size());
}

}  // namespace
}  // namespace mrv
