// Directory search and path resolution on a real file system.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "platform/dir_search.h"
#include "platform/dos_filesystem.h"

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

}  // namespace

BENCHMARK_MAIN();
