#include "platform/directory_names.h"

#include <set>

#include "platform/dos_name.h"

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
    EXPECT_EQ(DosOf(names, "ReadMe.Txt"), AliasCandidate("ReadMe.Txt", 1));
    EXPECT_EQ(DosOf(names, "readme.txt"), AliasCandidate("readme.txt", 1));
    ASSERT_NE(names.host_for("README.TXT"), nullptr);
    EXPECT_EQ(*names.host_for("README.TXT"), "README.TXT");
    // Alone, a lower-case 8.3 name is itself upper-cased.
    EXPECT_EQ(DosOf(DirectoryNames::FromHostNames({"tmp", "game.zip"}), "game.zip"), "GAME.ZIP");
}

TEST(DirectoryNames, AnAliasComesFromItsHostNameAlone) {
    const std::vector<std::string> dir{"Linux Upload 2026.zip", "Linux Update.zip", "long file other.zip", "x.zip"};
    const auto all = DirectoryNames::FromHostNames(dir);
    EXPECT_EQ(DosOf(all, "x.zip"), "X.ZIP");
    // Each name keeps its alias in every directory it shares with any of the
    // others: files coming or going change no one else's name.
    for (std::size_t mask = 1; mask < (1u << dir.size()); ++mask) {
        std::vector<std::string> some;
        for (std::size_t i = 0; i < dir.size(); ++i) {
            if (mask & (1u << i)) some.push_back(dir[i]);
        }
        const auto part = DirectoryNames::FromHostNames(some);
        for (const auto& host : some) EXPECT_EQ(DosOf(part, host), DosOf(all, host)) << host;
    }
    EXPECT_EQ(DosOf(all, "Linux Upload 2026.zip"), AliasCandidate("Linux Upload 2026.zip", 1));
}

TEST(DirectoryNames, ARealNameHoldingAnAliasWins) {
    const std::string taken = AliasCandidate("Long File Name.zip", 1);
    const auto names = DirectoryNames::FromHostNames({"Long File Name.zip", taken});
    EXPECT_EQ(DosOf(names, taken), taken);
    EXPECT_EQ(DosOf(names, "Long File Name.zip"), AliasCandidate("Long File Name.zip", 2));
}

TEST(DirectoryNames, EntriesSortedByDosNameAndUtf8Names) {
    const auto names = DirectoryNames::FromHostNames({"zeta", "\xC3\x9C" "bung.txt", "alpha", "a b"});
    std::vector<std::string> dos;
    for (const auto& e : names.entries()) dos.push_back(e.dos);
    // "Übung.txt" is valid 8.3 in CP437 (9Ah); "a b" needs an alias.
    EXPECT_EQ(dos, (std::vector<std::string>{AliasCandidate("a b", 1), "ALPHA", "ZETA", "\x9A" "BUNG.TXT"}));
}

TEST(DirectoryNames, SimilarLongNamesKeepTheirAliasesWhileTheDirectoryEmpties) {
    // The members of a real upload: six long names sharing their first six
    // characters, and many downloads of one series.
    std::vector<std::string> host;
    for (int i = 1; i <= 6; ++i) host.push_back("cmdow-screenshot" + std::to_string(i) + ".png");
    for (int i = 0; i < 300; ++i) host.push_back("download-" + std::to_string(1000 + i) + ".zip");
    auto names = DirectoryNames::FromHostNames(host);
    std::set<std::string> unique;
    for (const auto& e : names.entries()) unique.insert(e.dos);
    EXPECT_EQ(unique.size(), host.size());
    // Deleted one by one in DOS name order, as WILDDEL does: every name left
    // still answers to the alias the deletion walk listed.
    std::vector<DirectoryNames::Entry> listed = names.entries();
    std::vector<std::string> left = host;
    for (const auto& gone : listed) {
        std::erase(left, gone.host);
        const auto now = DirectoryNames::FromHostNames(left);
        for (const auto& h : left) ASSERT_EQ(DosOf(now, h), DosOf(names, h)) << h << " after " << gone.host;
    }
}

// What a table says for every one of its names, in its order.
std::vector<std::pair<std::string, std::string>> Pairs(const DirectoryNames& names) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : names.entries()) out.emplace_back(e.host, e.dos);
    return out;
}

TEST(DirectoryNames, AChangeTakenInPlaceGivesTheTableBuiltAnew) {
    const std::string alias_holder = AliasCandidate("Long File Name.zip", 1);
    const std::vector<std::string> start{"README.TXT", "readme.txt", "Long File Name.zip", "FILES.BBS", "game.zip", "x"};
    const struct {
        std::string host;
        bool add;
        bool in_place;
    } cases[] = {
        {"FILES.001", true, true},       // a plain new name
        {"new.arj", true, true},         // a lower-case 8.3 name no one holds
        {"FILES.BBS", true, true},       // already there: nothing changes
        {"Files.Bbs", true, false},      // a case twin of a held name
        {alias_holder, true, false},     // a real name an alias holds
        {"A Long Name.zip", true, false},  // needs an alias
        {"FILES.BBS", false, true},      // a plain name no one else claims
        {"game.zip", false, true},
        {"gone.txt", false, true},       // not there: nothing changes
        {"README.TXT", false, false},    // its twin would take the name
        {"Long File Name.zip", false, false},  // an alias
    };
    for (const auto& c : cases) {
        auto names = DirectoryNames::FromHostNames(start);
        const auto before = Pairs(names);
        EXPECT_EQ(c.add ? names.add(c.host) : names.remove(c.host), c.in_place) << c.host;
        if (!c.in_place) {
            EXPECT_EQ(Pairs(names), before) << c.host;
            continue;
        }
        std::vector<std::string> now = start;
        std::erase(now, c.host);
        if (c.add) now.push_back(c.host);
        EXPECT_EQ(Pairs(names), Pairs(DirectoryNames::FromHostNames(now))) << c.host;
        for (const auto& h : now) EXPECT_NE(names.dos_for_host(h), nullptr) << h;
        EXPECT_TRUE(names.same_hosts(now));
        EXPECT_EQ(names.same_hosts(start), std::set(now.begin(), now.end()) == std::set(start.begin(), start.end()));
    }
}

}  // namespace
}  // namespace mrv
