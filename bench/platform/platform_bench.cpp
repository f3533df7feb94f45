// Directory search and path resolution on a real file system.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dir_search.h"
#include "platform/directory_names.h"
#include "platform/dos_filesystem.h"
#include "platform/dos_name.h"
#include "platform/identity_mark.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
    std::string root;
    std::unique_ptr<mrv::DosFileSystem> dos;

    explicit Tree(int files, bool long_names) {
        std::string tmpl = (fs::temp_directory_path() / "mrvbench.XXXXXX").string();
        root = mkdtemp(tmpl.data());
        fs::create_directories(root + "/files");
        for (int i = 0; i < files; ++i) {
            const std::string name = long_names ? "upload number " + std::to_string(i) + ".zip"
                                                : "f" + std::to_string(i) + ".zip";
            std::ofstream(root + "/files/" + name) << "x";
        }
        fs::create_directories(root + "/bbs/areas/games/dos/arcade");
        std::ofstream(root + "/bbs/areas/games/dos/arcade/pacman.zip") << "x";
        // Board directories are old; let the new tree settle so that the
        // listings are not taken as made in the same tick as a change.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        mrv::DriveMap map;
        map.set('C', root);
        dos = std::make_unique<mrv::DosFileSystem>(std::move(map));
    }
    ~Tree() { fs::remove_all(root); }
};

void BM_FindFirstNext(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        auto search = mrv::DirSearch::First(*tree.dos, "C:\\FILES\\*.ZIP", 0);
        int n = search ? 1 : 0;
        while (search && search->Next()) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindFirstNext)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void BM_ResolveFiveLevels(benchmark::State& state) {
    Tree tree(0, false);
    for (auto _ : state) {
        auto host = tree.dos->host_path_of("C:\\BBS\\AREAS\\GAMES\\DOS\\ARCADE\\PACMAN.ZIP");
        benchmark::DoNotOptimize(host);
    }
}
BENCHMARK(BM_ResolveFiveLevels)->Unit(benchmark::kMicrosecond);

void BM_OpenInLargeLowerCaseDirectory(benchmark::State& state) {
    // A Linux board's lower-case names in a directory of 10,000 files: the
    // DOS name must be looked up case-insensitively each time.
    Tree tree(10000, false);
    int i = 0;
    for (auto _ : state) {
        auto file = tree.dos->open("C:\\FILES\\F" + std::to_string(i++ % 10000) + ".ZIP", mrv::OpenMode::ReadOnly);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_OpenInLargeLowerCaseDirectory)->Unit(benchmark::kMicrosecond);

// The aliases long names had before they were hashed: up to six characters
// of the name, "~" and a number counted in byte order among the names of one
// basis. Kept here only as the yardstick for the hashed aliases.
std::string NumberedAlias(std::string_view host, int k) {
    const auto dot = host.rfind('.');
    const std::string tail = "~" + std::to_string(k);
    std::string alias;
    for (char c : host.substr(0, dot)) {
        if (alias.size() >= std::min<std::size_t>(6, 8 - tail.size())) break;
        if (c == ' ' || c == '.') continue;
        alias.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    alias += tail;
    if (dot != std::string_view::npos) {
        alias.push_back('.');
        for (char c : host.substr(dot + 1, 3)) alias.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return alias;
}

std::size_t NumberedNames(std::vector<std::string> host) {
    std::sort(host.begin(), host.end());
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, int> last_k;
    for (const auto& h : host) {
        if (auto plain = mrv::PlainDosName(h); plain && taken.insert(*plain).second) continue;
        int& k = last_k[NumberedAlias(h, 1)];
        while (!taken.insert(NumberedAlias(h, ++k)).second) {
        }
    }
    return taken.size();
}

// The same naming loop with the hashed aliases of today.
std::size_t HashedNames(std::vector<std::string> host) {
    std::sort(host.begin(), host.end());
    std::unordered_set<std::string> taken;
    for (const auto& h : host) {
        if (auto plain = mrv::PlainDosName(h); plain && taken.insert(*plain).second) continue;
        for (int k = 1; !taken.insert(mrv::AliasCandidate(h, k)).second; ++k) {
        }
    }
    return taken.size();
}

// DOS names for a directory of 10,000 long host names: the hashed aliases
// against the numbered ones, the same names and the same loop in each,
// alternating; the median ratio of the pairs is the counter
// "hashed/numbered".
void BM_AliasesHashedAgainstNumbered(benchmark::State& state) {
    std::vector<std::string> host;
    for (int i = 0; i < 10000; ++i) host.push_back("Linux upload number " + std::to_string(i) + ".zip");
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::size_t hashed = HashedNames(host);
        const auto t1 = std::chrono::steady_clock::now();
        const std::size_t numbered = NumberedNames(host);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(hashed);
        benchmark::DoNotOptimize(numbered);
        ratios.push_back(std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count());
    }
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    state.counters["hashed/numbered"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_AliasesHashedAgainstNumbered)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the identity mark adds to the walk over known archives: comparing a
// file with its mark against the attribute query every listed entry costs
// anyway, on the same 1,000 files, alternating; median ratio "mark/attr".
void BM_IdentityCheckAgainstAttributeQuery(benchmark::State& state) {
    Tree tree(1000, false);
    auto installed = mrv::InstallDos(std::move(tree.dos));  // the functions work on the process's DOS
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i) paths.push_back("C:\\FILES\\F" + std::to_string(i) + ".ZIP");
    for (const auto& p : paths) mrv::StoreIdentityMark(p);
    std::vector<double> ratios;
    for (auto _ : state) {
        int matches = 0, attrs = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& p : paths) matches += mrv::CompareIdentityMark(p) == mrv::IdentityMark::Matches;
        const auto t1 = std::chrono::steady_clock::now();
        for (const auto& p : paths) attrs += mrv::Dos().get_attributes(p).ok();
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(matches);
        benchmark::DoNotOptimize(attrs);
        ratios.push_back(std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count());
    }
    tree.dos = mrv::InstallDos(std::move(installed));
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    state.counters["mark/attr"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_IdentityCheckAgainstAttributeQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
